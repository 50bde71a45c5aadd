// GTK menu items drawn from menu entry values: the tray's menu and the window's Tasks menu draw the same way.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "tasks/task.h"
#include "tray/status_menu.h"

namespace tidewick::gtk {

/// Runs when an entry is chosen, with its action and the task it was drawn with.
using EntryChosen = std::function<void(MenuAction action, const std::optional<Task>& carriedTask)>;

/// The item for `entry`, with its submenu. Titles are plain labels (an underscore is text, not a mnemonic). `keys`,
/// where given, holds the entries' key equivalents, which the menu shows beside their titles.
GtkWidget* menuEntryItem(const MenuEntry& entry, const EntryChosen& chosen, GtkAccelGroup* keys = nullptr);

}  // namespace tidewick::gtk
