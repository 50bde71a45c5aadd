// The desktop's own keyboard settings through GSettings (GNOME, Cinnamon, MATE): the keys it binds, read only from
// the schemas installed, and Tidewick's one custom shortcut, written at a path of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/ports.h"

namespace tidewick::desktop {

class GSettingsDesktopKeys : public DesktopKeys {
 public:
  /// `currentDesktop` is XDG_CURRENT_DESKTOP; `executable` the running program, which the shortcut runs.
  GSettingsDesktopKeys(const std::string& currentDesktop, std::string executable);

  KeyDesktop desktop() override { return keys; }
  std::vector<DesktopKeyList> keyLists() override;
  bool holdsCustomShortcuts() override;
  std::optional<std::string> ourShortcut() override;
  bool writeShortcut(const std::string& accelerator) override;
  void removeShortcut() override;

 private:
  KeyDesktop keys;
  std::string executable;
};

}  // namespace tidewick::desktop
