// The application controller: owns all state and answers every callback of the platform.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ports.h"
#include "shell/main_menu.h"
#include "shell/service_address.h"
#include "tasks/task.h"
#include "tray/status_menu.h"
#include "web/crash_recovery.h"
#include "web/navigation_rules.h"
#include "web/page_requests.h"

namespace tidewick {

/// Lives for the whole process. Every member function runs on the main thread; the platform layer turns toolkit
/// callbacks into these calls and decides nothing itself.
class AppDelegate final : public ApplicationDelegate,
                          public WindowDelegate,
                          public WebViewDelegate,
                          public StatusMenuDelegate {
 public:
  /// `arguments` is the whole command line, program path first; it is read again at every finished load.
  AppDelegate(ServiceAddress address, std::vector<std::string> arguments, Ports ports);

  // Application delegate.
  /// The first activation finishes launching; a later one is a reopen.
  void applicationActivated() override;
  /// The links are opened; when they start the application, launch follows (the page they ask for replaces the
  /// home page).
  void applicationOpened(const std::vector<std::string>& urls) override;
  /// Before launch, launching is all a toggle does; then it toggles the window.
  void toggleRequested() override;
  /// Links handed to the application (a second launch forwards its links here).
  void openURLs(const std::vector<std::string>& urls);
  /// The launch sequence: menu, web view and window, first load, tray item, hot key, first refresh, timer.
  void applicationDidFinishLaunching();
  /// The application was started again while running: bring the window back. Always true.
  bool applicationShouldHandleReopen();
  bool launched() const { return web != nullptr; }

  // Window delegate: closing only hides. Always false.
  bool windowShouldClose() override;

  // Window visibility.
  void show(const Activation& by = {});
  void toggle(const Activation& by = {});

  // Web view delegate.
  /// Whether a navigation may go ahead; a web link leaving the service goes to the default browser instead.
  bool decidePolicyForNavigation(const std::optional<std::string>& url, TargetFrame frame) override;
  /// A page asked for a new window: never one of ours; the URL may go to the desktop.
  void createWebView(const std::optional<std::string>& url) override;
  bool requestMediaCapturePermission(const std::optional<std::string>& originHost);
  /// Every permission request of the page on top gets an answer here, at once: true grants it.
  bool decidePermission(PermissionKind kind) override;
  /// A download began: true lets it go on to chooseDownloadDestination, false cancels it.
  bool decideDownload(const std::optional<std::string>& downloadUrl) override;
  /// Asks the user where an accepted download goes; nothing (cancel) writes nothing.
  void chooseDownloadDestination(const std::string& suggestedName,
                                 std::function<void(std::optional<std::string>)> completion) override;
  /// The web content process ended; the page comes back once per crash.
  void webContentProcessDidTerminate(WebProcessEnd end) override;
  void runOpenPanel(bool allowsMultipleSelection,
                    std::function<void(std::optional<std::vector<std::string>>)> completion) override;
  void runJavaScriptAlert(const std::string& message) override;
  bool runJavaScriptConfirm(const std::string& message) override;
  std::optional<std::string> runJavaScriptTextInput(const std::string& prompt,
                                                    const std::optional<std::string>& defaultText) override;
  void didFinishNavigation() override;

  // Status menu delegate. A menu the user has open is never changed under them: what changes meanwhile is drawn
  // when it closes, and a panel that announces the opening gets the menu of that moment.
  /// The panel is about to show the menu: rebuilt from the current state.
  void menuNeedsUpdate() override;
  void menuDidOpen() override;
  void menuDidClose() override;
  /// An entry was chosen: its action runs on a later pass of the main loop, with the task the entry carried, so
  /// it never runs inside the menu's own signal or while the entry is being replaced.
  void menuItemChosen(MenuAction action, std::optional<Task> carriedTask) override;

  // Actions.
  void perform(MainMenuAction action) override;
  void perform(MenuAction action, const std::optional<Task>& carriedTask);
  void refreshNow();
  void goTask(const std::optional<Task>& carriedTask);
  void doneTask(const std::optional<Task>& carriedTask);
  void toggleLogin();
  void reload();
  void goBack();
  void zoomIn();
  void zoomOut();
  void zoomReset();

  // Task feed.
  /// Fetches, filters, orders and publishes the task list; every failure leaves the published state alone.
  void refreshTasks();
  /// The session cookie header from the web view's cookies, delivered once on the main thread.
  void withCookies(std::function<void(std::string)> continuation);

  // Published state, for the platform and tests.
  const std::vector<Task>& currentTasks() const { return tasks; }
  const std::optional<std::string>& currentToday() const { return todayISO; }
  const std::optional<std::string>& currentPendingJoin() const { return pendingJoin; }

 private:
  void buildMenu();
  void setUpStatusItem();
  /// The state behind the tray menu changed: redrawn now, or when an open menu closes.
  void statusMenuChanged();
  void drawStatusMenu();
  void registerHotKey();
  /// `fromLargeAnswer`: the list came from an answer whose memory is worth giving back (isLargeAnswer).
  void publish(std::vector<Task> dueTasks, std::string today, bool fromLargeAnswer);

  const ServiceAddress address;
  const bool serviceIsHttps;
  const std::vector<std::string> arguments;
  Ports ports;

  std::unique_ptr<Window> window;
  std::unique_ptr<WebView> web;
  std::unique_ptr<StatusItem> status;
  bool statusMenuOpen = false;
  bool statusMenuStale = false;
  std::unique_ptr<Registration> hotKey;
  std::vector<Task> tasks;
  bool tasksFromLargeAnswer = false;
  std::unique_ptr<Registration> timer;
  std::optional<std::string> pendingJoin;
  std::optional<std::string> todayISO;
  CrashRecovery crashRecovery;
};

}  // namespace tidewick
