// Xfce's own keys, read from xfconf over the session bus (org.xfce.Xfconf, channel xfce4-keyboard-shortcuts): what
// xfwm4 binds and the commands Xfce's shortcuts run. Xfce's shortcuts daemon grabs keys on X11 only, where Tidewick
// grabs its own, so no shortcut of Tidewick's is written there.
#pragma once

#include <gio/gio.h>

#include <vector>

#include "app/ports.h"
#include "desktop/read_only_desktop_keys.h"

namespace tidewick::desktop {

class XfconfDesktopKeys : public ReadOnlyDesktopKeys {
 public:
  /// `bus`: the session bus, or null where there is none (then nothing is read).
  explicit XfconfDesktopKeys(GDBusConnection* bus) : bus(bus) {}

  KeyDesktop desktop() override { return KeyDesktop::Xfce; }
  std::vector<DesktopKeyList> keyLists() override;

 private:
  GDBusConnection* bus;
};

}  // namespace tidewick::desktop
