// The desktop on GTK: menus, windows, dialogs, the main loop and the default browser.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "main/app_delegate.h"
#include "platform/gtk/gtk_web_view.h"
#include "platform/gtk/gtk_window.h"
#include "platform/ports.h"

namespace tidewick::gtk {

class GtkPlatform : public Desktop, public Dialogs, public MainQueue {
 public:
  explicit GtkPlatform(GtkApplication* application);

  /// The controller that the toolkit's callbacks go to; set once, before the main loop runs.
  void attach(AppDelegate& controller);

  // Desktop
  std::optional<Size> visibleScreenFrame() override;
  void installMainMenu(const std::vector<MainMenu>& menus) override;
  std::unique_ptr<WebView> createWebView() override;
  std::unique_ptr<Window> createWindow(const WindowSettings& settings, WebView& content) override;
  std::unique_ptr<StatusItem> createStatusItem() override;
  bool registerHotKey(std::function<void(EventTime)> pressed) override;
  void openUrl(const std::string& url) override;
  void quit() override;

  // Dialogs
  void alert(const std::string& message) override;
  bool confirm(const std::string& message) override;
  std::optional<std::string> prompt(const std::string& message, const std::string& defaultText) override;
  void chooseFiles(bool multiple, std::function<void(std::optional<std::vector<std::string>>)> chosen) override;
  void failureAlert(const std::string& message, const std::string& informative) override;
  void aboutPanel() override;

  // MainQueue
  void post(std::function<void()> job) override;
  void postAfter(unsigned milliseconds, std::function<void()> job) override;
  void repeatEvery(unsigned seconds, std::function<void()> tick) override;

 private:
  /// A modal message dialog above the main window when it is on screen, free-standing otherwise.
  GtkWidget* messageDialog(const std::string& message);
  GtkWindow* visibleMainWindow();

  GtkApplication* application;
  AppDelegate* controller = nullptr;
  GtkMainWindow* mainWindow = nullptr;
  std::function<void(EventTime)> hotKeyPressed;
};

}  // namespace tidewick::gtk
