#include "gtk/gtk_tasks_menu.h"

#include <optional>
#include <string>
#include <utility>

#include "handles/glib_handle.h"
#include "tray/status_menu.h"

namespace tidewick::gtk {
namespace {

// What a chosen entry sends: its action and the copy of the task it carries, and for a check box the mark it
// was drawn with.
struct Choice {
  TasksMenuDelegate* delegate;
  MenuAction action;
  std::optional<Task> carriedTask;
  bool checked;
};

void onActivate(GtkMenuItem* item, gpointer data) {
  const auto* choice = static_cast<Choice*>(data);
  // GTK flips a check box's mark before this runs; the mark shows the state the controller drew until it draws
  // the outcome, which may be a failure.
  if (GTK_IS_CHECK_MENU_ITEM(item)) {
    g_signal_handlers_block_by_func(item, reinterpret_cast<gpointer>(onActivate), data);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), choice->checked);
    g_signal_handlers_unblock_by_func(item, reinterpret_cast<gpointer>(onActivate), data);
  }
  choice->delegate->tasksMenuItemChosen(choice->action, choice->carriedTask);
}

void deleteChoice(gpointer data, GClosure*) { delete static_cast<Choice*>(data); }

}  // namespace

GtkTasksMenu::GtkTasksMenu(GtkMenuShell* menuBar, TasksMenuDelegate& delegate)
    : delegate(delegate),
      title(gtk_menu_item_new_with_label(std::string(kTasksMenuTitle).c_str())),
      menu(gtk_menu_new()) {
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
  if (entries == shown) return;
  shown = entries;
  const ListPtr old{gtk_container_get_children(GTK_CONTAINER(menu))};
  for (GList* child = old.get(); child; child = child->next) gtk_widget_destroy(GTK_WIDGET(child->data));
  for (const MenuEntry& entry : entries) {
    GtkWidget* item = buildItem(entry);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show_all(item);
  }
}

GtkWidget* GtkTasksMenu::buildItem(const MenuEntry& entry) {
  if (entry.separator) return gtk_separator_menu_item_new();
  // Plain labels: an underscore in a task's title is text, not a mnemonic.
  const char* label = entry.title.c_str();
  GtkWidget* item = nullptr;
  if (entry.checkable) {
    item = gtk_check_menu_item_new_with_label(label);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
  } else {
    item = gtk_menu_item_new_with_label(label);
  }
  gtk_widget_set_sensitive(item, entry.enabled);
  if (!entry.submenu.empty()) {
    GtkWidget* submenu = gtk_menu_new();
    for (const MenuEntry& child : entry.submenu) gtk_menu_shell_append(GTK_MENU_SHELL(submenu), buildItem(child));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
  }
  if (entry.action != MenuAction::None) {
    g_signal_connect_data(item, "activate", G_CALLBACK(onActivate),
                          new Choice{&delegate, entry.action, entry.carriedTask, entry.checked}, deleteChoice,
                          GConnectFlags(0));
  }
  return item;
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
