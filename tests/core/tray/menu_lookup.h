// Finds status menu entries by what a reader knows them by, so tests hold whatever the menu's layout around them.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "tray/status_menu.h"

namespace tidewick {

/// The first top-level entry titled `title`, or null.
inline const MenuEntry* entryTitled(const std::vector<MenuEntry>& menu, std::string_view title) {
  const auto found = std::find_if(menu.begin(), menu.end(), [&](const MenuEntry& e) { return e.title == title; });
  return found == menu.end() ? nullptr : &*found;
}

/// The first top-level entry that sends `action`, or null.
inline const MenuEntry* entryFor(const std::vector<MenuEntry>& menu, MenuAction action) {
  const auto found = std::find_if(menu.begin(), menu.end(), [&](const MenuEntry& e) { return e.action == action; });
  return found == menu.end() ? nullptr : &*found;
}

}  // namespace tidewick
