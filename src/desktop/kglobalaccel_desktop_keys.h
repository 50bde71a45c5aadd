// KDE Plasma's own keys, read from its shortcut service kglobalaccel over the session bus: every component's
// shortcuts with their active keys. KDE keeps custom shortcuts in files of its own, which hold no shortcut of
// Tidewick's; on X11 Tidewick grabs its key itself.
#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

#include "app/ports.h"
#include "desktop/read_only_desktop_keys.h"

namespace tidewick::desktop {

class KGlobalAccelDesktopKeys : public ReadOnlyDesktopKeys {
 public:
  /// `bus`: the session bus, or null where there is none (then nothing is read). `ourComponents`: the components
  /// Tidewick's own shortcut may be kept under (the portal names one after the application or the session), whose
  /// keys are not the desktop's.
  KGlobalAccelDesktopKeys(GDBusConnection* bus, std::vector<std::string> ourComponents)
      : bus(bus), ourComponents(std::move(ourComponents)) {}

  KeyDesktop desktop() override { return KeyDesktop::Kde; }
  std::vector<DesktopKeyList> keyLists() override;

 private:
  GDBusConnection* bus;
  std::vector<std::string> ourComponents;
};

}  // namespace tidewick::desktop
