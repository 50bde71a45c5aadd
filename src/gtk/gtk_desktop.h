// The desktop on GTK: the menu bar, the web view and window, the tray item, the hot key and the default browser.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <utility>

#include "app/ports.h"
#include "gtk/gtk_window.h"
#include "desktop/application_notifications.h"
#include "desktop/rendering_facts.h"
#include "desktop/sandbox_probe.h"
#include "shell/key_grab_focus.h"

namespace tidewick::gtk {

class GtkDesktop : public Desktop {
 public:
  /// `engine` is the rendering choice made at start, with the engine switches that programs opened from here must
  /// not inherit; `sandboxTrial`, started with the process, decides the web view's sandbox.
  GtkDesktop(GtkApplication* application, desktop::EngineEnvironment engine, desktop::SandboxTrialRun& sandboxTrial);

  /// Where the install keeps its icons (<prefix>/share/icons), named to panels for the tray item.
  void setIconThemePath(std::string path) { iconThemePath = std::move(path); }

  /// The main window once launch has made it, for dialogs that stand above it.
  GtkMainWindow* mainWindow() { return window; }

  /// The application's desktop notifications, made at first use.
  desktop::ApplicationNotifications& notifications();

  std::optional<Size> visibleScreenFrame() override;
  void installMainMenu(const std::vector<MainMenu>& menus, ApplicationDelegate& commands) override;
  std::unique_ptr<WebView> makeWebView(WebViewDelegate& delegate) override;
  std::unique_ptr<Window> createWindow(const WindowSettings& settings, WebView& content,
                                       WindowDelegate& delegate) override;
  std::unique_ptr<StatusItem> createStatusItem(StatusMenuDelegate& delegate) override;
  std::unique_ptr<Registration> watchTrayHost(TrayHostDelegate& delegate) override;
  std::unique_ptr<TasksMenu> createTasksMenu(TasksMenuDelegate& delegate) override;
  std::unique_ptr<LauncherEntry> exportLauncherEntry(const LauncherCount& initial) override;
  std::unique_ptr<HotKey> registerHotKey(const std::string& accelerator, std::function<void(Activation)> pressed,
                                         std::function<void(HotKeyOutcome)> outcome) override;
  DisplayKind displayKind() override;
  std::string desktopName() override;
  void notify(const std::string& title, const std::string& body, const std::string& button,
              MainMenuAction action) override;
  std::unique_ptr<Registration> watchSleepAndNetwork(SystemDelegate& delegate) override;
  void openUrl(const std::string& url) override;
  void notifyWithButtons(const std::string& id, const std::string& title, const std::string& body,
                         std::vector<NotificationButton> buttons) override;
  void openFile(const std::string& path) override;
  void showInFolder(const std::string& path) override;
  void quit() override;

 private:
  GtkApplication* application;
  desktop::EngineEnvironment engine;
  desktop::SandboxTrialRun& sandboxTrial;
  GtkMainWindow* window = nullptr;
  std::string iconThemePath;
  std::unique_ptr<desktop::ApplicationNotifications> applicationNotifications;
  // Told by the window and the X11 key grab; asked by the window.
  KeyGrabFocus grabFocus;
  // The controller asks for a key again only when the user changed it.
  bool hotKeyAskedBefore = false;
};

}  // namespace tidewick::gtk
