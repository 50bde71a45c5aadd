// The main window port on GTK 3.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ports.h"
#include "shell/key_grab_focus.h"

namespace tidewick::gtk {

class GtkMainWindow : public Window {
 public:
  /// `workArea` is the screen's usable area, which a size kept from an earlier run must fit. `grabFocus` is told
  /// when any of the program's windows loses the focus, and asked whether an unfocused one is still in use.
  GtkMainWindow(GtkApplication* application, const WindowSettings& settings, GtkWidget* content,
                std::optional<Size> workArea, WindowDelegate& delegate, KeyGrabFocus& grabFocus);
  ~GtkMainWindow() override;
  GtkMainWindow(const GtkMainWindow&) = delete;
  GtkMainWindow& operator=(const GtkMainWindow&) = delete;

  void present(const Activation& by) override;
  void hide() override;
  void hideApplication() override;
  void minimize() override;
  void close() override;
  bool isVisible() override;
  bool isActive() override;
  void showFindBar() override;
  void setFindStatus(const std::string& status) override;

  GtkWindow* gtkWindow() { return window; }
  /// The window's menu bar, or null when the application has none.
  GtkMenuShell* menuBar() { return bar; }
  /// Keeps the window's size for the next run.
  void saveFrame();

 private:
  static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
  static void onHiddenWindowDestroyed(GtkWidget* other, gpointer self);
  static gboolean onFocusOut(GSignalInvocationHint*, guint, const GValue* values, gpointer grabFocus);
  static gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static void onFindChanged(GtkSearchEntry* entry, gpointer self);
  static void onFindNext(GtkWidget*, gpointer self);
  static void onFindPrevious(GtkWidget*, gpointer self);
  static gboolean onFindKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static void onFindModeChanged(GObject*, GParamSpec*, gpointer self);
  // Writes the frame file back with what is already in it; `change` sets this run's keys.
  void updateFrameFile(const std::function<void(GKeyFile*)>& change);

  GtkWindow* window;
  WindowDelegate& delegate;
  KeyGrabFocus& grabFocus;
  guint focusOutSignal = 0;
  gulong focusOutHook = 0;
  std::string frameFile;
  std::string frameName;
  // The program's other windows that hideApplication() hid, for present() to bring back.
  std::vector<GtkWidget*> hiddenWithApplication;
  GtkMenuShell* bar = nullptr;
  GtkWidget* content;
  GtkSearchBar* findBar;
  GtkEntry* findEntry;
  GtkLabel* findStatus;
};

}  // namespace tidewick::gtk
