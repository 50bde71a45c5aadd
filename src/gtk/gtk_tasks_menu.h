// The window's "Tasks" menu on GTK 3: the last item of the menu bar, its menu built from the entries as plain menu
// items, so titles show literally and screen readers read them as shown.
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "app/ports.h"

namespace tidewick::gtk {

class GtkTasksMenu : public TasksMenu {
 public:
  GtkTasksMenu(GtkMenuShell* menuBar, TasksMenuDelegate& delegate);
  ~GtkTasksMenu() override;

  void setMenu(const std::vector<MenuEntry>& entries) override;

 private:
  static void onShow(GtkWidget*, gpointer self);
  static void onHide(GtkWidget*, gpointer self);
  static gboolean onClosed(gpointer self);

  TasksMenuDelegate& delegate;
  // The menu bar's item; the bar owns it, and it owns the menu.
  GtkWidget* title;
  GtkWidget* menu;
  // The closing not told yet; see onHide.
  guint closing = 0;
};

}  // namespace tidewick::gtk
