// Open at login through an XDG autostart entry.
#pragma once

#include <string>

#include "app/ports.h"

namespace tidewick::desktop {

class XdgLoginItems : public LoginItems {
 public:
  /// `executable` is what the autostart entry runs.
  explicit XdgLoginItems(std::string executable);
  LoginItemStatus status() override;
  std::optional<std::string> registerItem() override;
  std::optional<std::string> unregisterItem() override;

 private:
  std::string entryPath() const;
  std::string executable;
};

}  // namespace tidewick::desktop
