/*
 * Holds back a redraw while the menu is open and skips one whose entries equal the last drawn.
 */
#include "tray/drawn_menu.h"

namespace tidewick {

bool DrawnMenu::stateChanged() {
  if (open) stale = true;
  return !open;
}

bool DrawnMenu::closed() {
  open = false;
  return stale;
}

bool DrawnMenu::draw(const std::vector<MenuEntry>& entries) {
  stale = false;
  // Before the first drawing `drawn` is empty and equals no vector, so even a menu without entries
  // is drawn.
  if (drawn == entries) return false;
  drawn = entries;
  return true;
}

}  // namespace tidewick
