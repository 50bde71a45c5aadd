// The desktop's keys where Tidewick only reads them and keeps no shortcut of its own.
#pragma once

#include <optional>
#include <string>

#include "app/ports.h"

namespace tidewick::desktop {

class ReadOnlyDesktopKeys : public DesktopKeys {
 public:
  bool holdsCustomShortcuts() override { return false; }
  std::optional<std::string> ourShortcut() override { return std::nullopt; }
  bool writeShortcut(const std::string&) override { return false; }
  void removeShortcut() override {}
};

}  // namespace tidewick::desktop
