// Where the global hot key comes from, and the names the desktop's GlobalShortcuts portal is spoken to with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tidewick {

enum class DisplayKind { X11, Wayland, Other };
enum class HotKeySource { None, X11Grab, Portal };

/// An X11 display grabs the key itself. Any display may ask the desktop's GlobalShortcuts portal (`portalVersion`:
/// its interface version, nothing when the bus has no such portal); an X11 display asks it only once its own grab
/// failed (another program holds the key). Where neither is had there is no hot key.
HotKeySource hotKeySource(DisplayKind display, bool x11GrabFailed, std::optional<unsigned> portalVersion);

inline constexpr std::string_view kPortalShortcutId = "toggle-window";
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
