// One menu drawn from the program's state, in the tray or in the window, kept true to that state without being
// changed under the user.
#pragma once

#include <optional>
#include <vector>

#include "tray/status_menu.h"

namespace tidewick {

/// Whether the user has the menu open, whether the state behind it changed while it was, and what was drawn last.
/// A menu the user has open is not changed under them: a change meanwhile is drawn when it closes. An unchanged
/// menu is not drawn again: a panel may read the menu between a redraw and its own update, and the entries it
/// clicks must still exist.
class DrawnMenu {
 public:
  /// The state behind the menu changed. True when the menu is to be drawn now; an open one is drawn when it closes.
  bool stateChanged();
  void opened() { open = true; }
  /// True when the state changed while the menu was open, and it is to be drawn now.
  bool closed();
  bool isOpen() const { return open; }
  /// The menu is about to be drawn with `entries`: true when they differ from what was drawn last, so the drawing
  /// is replaced. Either way no change waits for the closing any more.
  bool draw(const std::vector<MenuEntry>& entries);

 private:
  bool open = false;
  bool stale = false;
  std::optional<std::vector<MenuEntry>> drawn;
};

}  // namespace tidewick
