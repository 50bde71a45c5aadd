#include "gtk/x11_hot_key.h"

// Before X11's headers, whose macros (None) would rewrite the names of the hot-key rule.
#include "desktop/portal_hot_key.h"

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <X11/XKBlib.h>
#include <gtk/gtk.h>
#include <keybinder.h>

#include <utility>

#include "shell/hot_key.h"
#include "shell/hot_key_setting.h"

namespace tidewick::gtk {
namespace {

DisplayKind displayKind(GdkDisplay* display) {
  if (GDK_IS_X11_DISPLAY(display)) return DisplayKind::X11;
  if (GDK_IS_WAYLAND_DISPLAY(display)) return DisplayKind::Wayland;
  return DisplayKind::Other;
}

void dropFailedBinding(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (message && g_str_has_prefix(message, "Binding '")) return;
  g_log_default_handler(domain, level, message, nullptr);
}

// The hot key: X11's own key grab where it can be had, the desktop's GlobalShortcuts portal otherwise. Both end
// with the registration.
class HotKeyRegistration : public HotKey {
 public:
  HotKeyRegistration(std::string accelerator, bool keyChanged, std::function<void(Activation)> pressed,
                     std::function<void(HotKeyOutcome)> outcome, KeyGrabFocus& grabFocus)
      : accelerator(std::move(accelerator)),
        pressed(std::move(pressed)),
        outcome(std::move(outcome)),
        grabFocus(grabFocus) {
    const DisplayKind display = displayKind(gdk_display_get_default());
    const char* waylandDisplay = g_getenv("WAYLAND_DISPLAY");
    const char* sessionType = g_getenv("XDG_SESSION_TYPE");
    const bool waylandSession = isWaylandSession(waylandDisplay ? waylandDisplay : "", sessionType ? sessionType : "");
    bool grabFailed = false;
    if (!asksPortalFirst(display, waylandSession) &&
        hotKeySource(display, waylandSession, false, std::nullopt) == HotKeySource::X11Grab) {
      grabbed = grab();
      if (grabbed) {
        this->outcome(HotKeyOutcome::Had);
        return;
      }
      grabFailed = true;  // another program holds the key
    }
    const std::optional<KeyCombination> key = readAccelerator(this->accelerator);
    portal = std::make_unique<desktop::PortalHotKey>(display, key ? portalTrigger(*key) : "", keyChanged, this->pressed,
                                                     this->outcome);
    portal->probe([this, display, waylandSession, grabFailed](std::optional<unsigned> version) {
      // (X11's None macro keeps the third source from being named here.)
      const HotKeySource source = hotKeySource(display, waylandSession, grabFailed, version);
      if (source == HotKeySource::Portal) {
        portal->bind();
      } else if (source == HotKeySource::X11Grab) {
        grabbed = grab();
        this->outcome(grabbed ? HotKeyOutcome::Had : HotKeyOutcome::Taken);
      } else {
        this->outcome(display == DisplayKind::X11 ? HotKeyOutcome::Taken : HotKeyOutcome::NoPortal);
      }
    });
  }
  ~HotKeyRegistration() override {
    if (!grabbed) return;
    keybinder_unbind(accelerator.c_str(), onGrabbedKey);
    gdk_window_remove_filter(gdk_get_default_root_window(), onRootEvent, this);
  }
  bool configure() override { return portal && portal->configure(); }

 private:
  bool grab() {
    keybinder_init();
    // The library reports a key held elsewhere as a warning of its own; here that is an expected outcome, told by
    // the result alone.
    const guint plainHandler = g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, dropFailedBinding, nullptr);
    const guint domainHandler = g_log_set_handler("keybinder", G_LOG_LEVEL_WARNING, dropFailedBinding, nullptr);
    const bool bound = keybinder_bind(accelerator.c_str(), onGrabbedKey, this);
    g_log_remove_handler("keybinder", domainHandler);
    g_log_remove_handler(nullptr, plainHandler);
    if (!bound) return false;
    // The library reports presses only, auto-repeated ones included. The releases come to the same root window
    // while the grab lasts; with detectable auto-repeat (which GDK asks for too) the server sends a held key's
    // repeats as presses alone, so a release is the key really let go. A server without it sends a release before
    // each repeat, and every repeat then counts, as it did before.
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    Bool supported = False;
    XkbSetDetectableAutoRepeat(xdisplay, True, &supported);
    gtk_accelerator_parse(accelerator.c_str(), &grabbedKeyval, nullptr);
    gdk_window_add_filter(gdk_get_default_root_window(), onRootEvent, this);
    return true;
  }
  static void onGrabbedKey(const char*, void* data) {
    auto* self = static_cast<HotKeyRegistration*>(data);
    if (!self->presses.pressed()) return;
    self->grabFocus.grabbedKeyPressed(MonotonicTime(g_get_monotonic_time()));
    self->pressed(Activation{keybinder_get_current_event_time(), ""});
  }
  static GdkFilterReturn onRootEvent(GdkXEvent* xevent, GdkEvent*, gpointer data) {
    auto* self = static_cast<HotKeyRegistration*>(data);
    auto* event = static_cast<XEvent*>(xevent);
    // Alt may be let go first; the grab, and the hold, end with the key itself.
    if (event->type == KeyRelease && XLookupKeysym(&event->xkey, 0) == self->grabbedKeyval) self->presses.released();
    return GDK_FILTER_CONTINUE;
  }

  std::string accelerator;
  std::function<void(Activation)> pressed;
  std::function<void(HotKeyOutcome)> outcome;
  KeyGrabFocus& grabFocus;
  bool grabbed = false;
  HotKeyPresses presses{true};
  guint grabbedKeyval = 0;
  std::unique_ptr<desktop::PortalHotKey> portal;
};

}  // namespace

std::unique_ptr<HotKey> makeHotKeyRegistration(const std::string& accelerator, bool keyChanged,
                                               std::function<void(Activation)> pressed,
                                               std::function<void(HotKeyOutcome)> outcome, KeyGrabFocus& grabFocus) {
  return std::make_unique<HotKeyRegistration>(accelerator, keyChanged, std::move(pressed), std::move(outcome),
                                              grabFocus);
}

}  // namespace tidewick::gtk
