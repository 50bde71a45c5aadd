// The main window port on GTK 3.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "app/app_delegate.h"
#include "app/ports.h"

namespace tidewick::gtk {

class GtkMainWindow : public Window {
 public:
  GtkMainWindow(GtkApplication* application, const WindowSettings& settings, GtkWidget* content,
                AppDelegate& controller);

  void present(const Activation& by) override;
  void hide() override;
  void minimize() override;
  void close() override;
  bool isVisible() override;
  bool isActive() override;

  GtkWindow* gtkWindow() { return window; }
  /// Keeps the window's size for the next run.
  void saveFrame();

 private:
  static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
  static void onActiveChanged(GObject*, GParamSpec*, gpointer self);

  GtkWindow* window;
  AppDelegate& controller;
  std::string frameFile;
  std::string frameName;
  // When the window last lost focus; see isActive().
  gint64 deactivatedAt = 0;
};

}  // namespace tidewick::gtk
