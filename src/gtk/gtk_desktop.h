// The desktop on GTK: the menu bar, the web view and window, the tray item, the hot key and the default browser.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "app/app_delegate.h"
#include "app/ports.h"
#include "gtk/gtk_window.h"
#include "gtk/portal_hot_key.h"
#include "gtk/rendering_facts.h"

namespace tidewick::gtk {

class GtkDesktop : public Desktop {
 public:
  /// `engine` is the rendering choice made at start, with the engine switches that programs opened from here must
  /// not inherit.
  GtkDesktop(GtkApplication* application, EngineEnvironment engine);

  /// The controller that the toolkit's callbacks go to; set once, before the main loop runs.
  void attach(AppDelegate& controller);
  /// The main window once launch has made it, for dialogs that stand above it.
  GtkMainWindow* mainWindow() { return window; }

  std::optional<Size> visibleScreenFrame() override;
  void installMainMenu(const std::vector<MainMenu>& menus) override;
  std::unique_ptr<WebView> createWebView() override;
  std::unique_ptr<Window> createWindow(const WindowSettings& settings, WebView& content) override;
  std::unique_ptr<StatusItem> createStatusItem() override;
  bool registerHotKey(std::function<void(Activation)> pressed) override;
  void openUrl(const std::string& url) override;
  void quit() override;

 private:
  GtkApplication* application;
  EngineEnvironment engine;
  AppDelegate* controller = nullptr;
  GtkMainWindow* window = nullptr;
  std::function<void(Activation)> hotKeyPressed;
  std::unique_ptr<PortalHotKey> portal;
};

}  // namespace tidewick::gtk
