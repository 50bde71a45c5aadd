#include "gtk/gtk_tasks_menu.h"

#include <optional>
#include <string>
#include <utility>

#include "gtk/menu_entry_items.h"
#include "handles/glib_handle.h"
#include "tray/status_menu.h"

namespace tidewick::gtk {

GtkTasksMenu::GtkTasksMenu(GtkMenuShell* menuBar, TasksMenuDelegate& delegate)
    : delegate(delegate), title(gtk_menu_item_new_with_label(tasksMenuTitle().c_str())), menu(gtk_menu_new()) {
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), menu);
  g_signal_connect(menu, "show", G_CALLBACK(onShow), this);
  g_signal_connect(menu, "hide", G_CALLBACK(onHide), this);
  gtk_menu_shell_append(menuBar, title);
  gtk_widget_show(title);
}

GtkTasksMenu::~GtkTasksMenu() {
  g_signal_handlers_disconnect_by_data(menu, this);
  if (closing) g_source_remove(closing);
  gtk_widget_destroy(title);
}

void GtkTasksMenu::setMenu(const std::vector<MenuEntry>& entries) {
  const ListPtr old{gtk_container_get_children(GTK_CONTAINER(menu))};
  for (GList* child = old.get(); child; child = child->next) gtk_widget_destroy(GTK_WIDGET(child->data));
  for (const MenuEntry& entry : entries) {
    GtkWidget* item = menuEntryItem(entry, [this](MenuAction action, const std::optional<Task>& task) {
      delegate.tasksMenuItemChosen(action, task);
    });
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show_all(item);
  }
}

// The menu is about to be drawn on screen: its entries are made now, before GTK sizes and places it.
void GtkTasksMenu::onShow(GtkWidget*, gpointer self) {
  auto* tasks = static_cast<GtkTasksMenu*>(self);
  // Opened again before the last closing was told: to the controller it stayed open.
  if (tasks->closing) g_source_remove(std::exchange(tasks->closing, 0));
  tasks->delegate.tasksMenuNeedsUpdate();
  tasks->delegate.tasksMenuDidOpen();
}

// GTK takes a menu down before it activates the chosen item; told at once, the closing could replace that item
// first. It is told once the activation is over.
void GtkTasksMenu::onHide(GtkWidget*, gpointer self) {
  auto* tasks = static_cast<GtkTasksMenu*>(self);
  if (!tasks->closing) tasks->closing = g_idle_add(onClosed, self);
}

// The controller may take the menu away here.
gboolean GtkTasksMenu::onClosed(gpointer self) {
  auto* tasks = static_cast<GtkTasksMenu*>(self);
  tasks->closing = 0;
  tasks->delegate.tasksMenuDidClose();
  return G_SOURCE_REMOVE;
}

}  // namespace tidewick::gtk
