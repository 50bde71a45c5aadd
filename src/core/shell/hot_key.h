// Where the global hot key comes from, and the names the desktop's GlobalShortcuts portal is spoken to with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/hot_key_outcome.h"

namespace tidewick {

enum class DisplayKind { X11, Wayland, Other };
enum class HotKeySource { None, X11Grab, Portal };

/// Whether the user's session is a Wayland one, from its environment (`WAYLAND_DISPLAY`, `XDG_SESSION_TYPE`; empty
/// when unset). It stays one for a program whose own display is X11 (XWayland, `GDK_BACKEND=x11`).
bool isWaylandSession(std::string_view waylandDisplay, std::string_view sessionType);

/// Whether the portal is asked before the X11 grab is tried: on XWayland, where a Wayland compositor may pass a
/// grabbed key only to the focused window, the desktop's own shortcuts are the better way.
bool asksPortalFirst(DisplayKind display, bool waylandSession);

/// An X11 display grabs the key itself. Any display may ask the desktop's GlobalShortcuts portal (`portalVersion`:
/// its interface version, nothing when the bus has no such portal). An X11 display of an X11 session asks it only
/// once its own grab failed (another program holds the key); one inside a Wayland session asks it first and grabs
/// only where no portal is offered. Where neither is had there is no hot key.
HotKeySource hotKeySource(DisplayKind display, bool waylandSession, bool x11GrabFailed,
                          std::optional<unsigned> portalVersion);

inline constexpr std::string_view kPortalShortcutId = "toggle-window";
/// The session's handle token. It stays the same from one start to the next: KDE's portal names the shortcuts'
/// component in its settings after it (for a program it cannot identify), and keeps the key chosen there under it.
inline constexpr std::string_view kPortalSessionToken = "Tidewick";
/// What the portal shows the user for the shortcut, in the user's language.
std::string portalShortcutDescription();

/// The time stamp to bring the window forward with for a portal activation at `timestamp` (the compositor's
/// milliseconds). An X11 server keeps a clock of its own, so there it is 0: "now" by the server's clock.
std::uint32_t portalPressTime(DisplayKind display, std::uint64_t timestamp);

/// A handle token for the `serial`th portal call: a valid object path element, unique within this process.
std::string portalToken(unsigned serial);

/// The object path of the Request object the portal makes for a call with `token` from the bus connection
/// `uniqueName` (":1.42" → "1_42"), so that its Response can be listened for before the call is made.
/// Nothing when the name is not a unique name.
std::optional<std::string> portalRequestPath(std::string_view uniqueName, std::string_view token);

/// Whether the shortcut is given to the portal's BindShortcuts, which may show the desktop's dialog (KDE Plasma 5.27
/// shows its Shortcuts settings at every call): only where the session does not list it yet, or the user changed the
/// key while the program ran and the desktop's shortcut service did not forget the old one (`oldKeyForgotten`: KDE's
/// kglobalaccel, which keeps a component's key over a new trigger, dropped it, so the session took the new one).
bool portalNeedsBinding(bool sessionListsShortcut, bool keyChanged, bool oldKeyForgotten);

/// How asking the portal ended. `listed`: the session lists the shortcut. `desktopKeys`: the keys the desktop's own
/// shortcut service gives it (KDE's kglobalaccel, 0 for a slot without a key), nothing where none can say. A key the
/// portal took but the desktop gave no key (KDE keeps a key another program holds from it) counts as taken.
HotKeyOutcome portalOutcome(bool listed, const std::optional<std::vector<int>>& desktopKeys);

/// The object path of a kglobalaccel component ("app.tidewick.Tidewick" → "/component/app_tidewick_Tidewick"):
/// every character but an ASCII letter or digit becomes "_". Nothing for an empty name.
std::optional<std::string> kglobalaccelComponentPath(std::string_view component);

/// Which reports of the hot key toggle the window. A held key is reported again at every auto-repeat (an X11 grab
/// gets each repeated press; a portal may activate again): a press toggles, and the presses after it do not until
/// the key's release has been reported. A release that goes missing costs one press: the next press is taken for a
/// repeat, and its own release makes the key free again.
class HotKeyPresses {
 public:
  /// `releasesReported`: whether the source is known to report releases. One that is not (a portal may never send
  /// them) gets a toggle for every press until its first release arrives: without releases a held key would stay
  /// held for good.
  explicit HotKeyPresses(bool releasesReported) : releasesReported(releasesReported) {}

  /// The key was pressed, or repeated while held: true when this toggles.
  bool pressed();
  /// The key was released.
  void released();

 private:
  bool releasesReported;
  bool held = false;
};

}  // namespace tidewick
