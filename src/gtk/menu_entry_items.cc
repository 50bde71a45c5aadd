#include "gtk/menu_entry_items.h"

namespace tidewick::gtk {
namespace {

// What a chosen entry sends: its action and the copy of the task it carries, and for a check box the mark it
// was drawn with.
struct Choice {
  EntryChosen chosen;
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
  choice->chosen(choice->action, choice->carriedTask);
}

void deleteChoice(gpointer data, GClosure*) { delete static_cast<Choice*>(data); }

}  // namespace

GtkWidget* menuEntryItem(const MenuEntry& entry, const EntryChosen& chosen, GtkAccelGroup* keys) {
  if (entry.separator) return gtk_separator_menu_item_new();
  const char* label = entry.title.c_str();
  GtkWidget* item = nullptr;
  if (entry.checkable) {
    item = gtk_check_menu_item_new_with_label(label);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
  } else {
    item = gtk_menu_item_new_with_label(label);
  }
  gtk_widget_set_sensitive(item, entry.enabled);
  guint key = 0;
  GdkModifierType modifiers{};
  if (keys && !entry.keyEquivalent.empty()) gtk_accelerator_parse(entry.keyEquivalent.c_str(), &key, &modifiers);
  if (key != 0) gtk_widget_add_accelerator(item, "activate", keys, key, modifiers, GTK_ACCEL_VISIBLE);
  if (!entry.submenu.empty()) {
    GtkWidget* submenu = gtk_menu_new();
    for (const MenuEntry& child : entry.submenu) {
      gtk_menu_shell_append(GTK_MENU_SHELL(submenu), menuEntryItem(child, chosen, keys));
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
  }
  if (entry.action != MenuAction::None) {
    g_signal_connect_data(item, "activate", G_CALLBACK(onActivate),
                          new Choice{chosen, entry.action, entry.carriedTask, entry.checked}, deleteChoice,
                          GConnectFlags(0));
  }
  return item;
}

}  // namespace tidewick::gtk
