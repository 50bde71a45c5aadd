// The application controller: owns all state and answers every callback of the platform.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ports.h"
#include "shell/desktop_keys.h"
#include "shell/hot_key_way.h"
#include "shell/main_menu.h"
#include "shell/service_address.h"
#include "tasks/refresh_schedule.h"
#include "tasks/task.h"
#include "tasks/task_feed.h"
#include "tray/drawn_menu.h"
#include "tray/launcher_entry.h"
#include "tray/status_menu.h"
#include "tray/tray_host.h"
#include "web/crash_recovery.h"
#include "web/downloads.h"
#include "web/find_in_page.h"
#include "web/navigation_rules.h"
#include "web/network_recovery.h"
#include "web/page_requests.h"

namespace tidewick {

/// Lives for the whole process. Every member function runs on the main thread; the platform layer turns toolkit
/// callbacks into these calls and decides nothing itself.
class AppDelegate final : public ApplicationDelegate,
                          public WindowDelegate,
                          public WebViewDelegate,
                          public StatusMenuDelegate,
                          public TasksMenuDelegate,
                          public TrayHostDelegate,
                          public SystemDelegate {
 public:
  /// `snapshotFile`: where every finished load writes a picture of the page ("--snapshot"), nothing for none.
  AppDelegate(ServiceAddress address, std::optional<std::string> snapshotFile, Ports ports);

  // Application delegate.
  /// The first activation finishes launching; a later one is a reopen.
  void applicationActivated() override;
  /// The links are opened; when they start the application, launch follows (the page they ask for replaces the
  /// home page).
  void applicationOpened(const std::vector<std::string>& urls) override;
  /// Before launch, launching is all a toggle does; then it toggles the window.
  void toggleRequested() override;
  /// Before launch, launching is all a refresh request does (launch fetches the tasks); then it refreshes.
  void refreshRequested() override;
  /// Links handed to the application (a second launch forwards its links here).
  void openURLs(const std::vector<std::string>& urls);
  /// The launch sequence: menu, web view, first load and window now; the rest once the first page is in (see
  /// startBackgroundWork).
  void applicationDidFinishLaunching();
  /// What the first page does not need: tray item, where its menu goes, dock entry, hot key, first refresh, timer,
  /// sleep and network watch. Runs once: when the first load has finished or failed, or three seconds after launch,
  /// whichever comes first. True when it ran now.
  bool startBackgroundWork();
  bool backgroundWorkStarted() const { return launched() && !backgroundWorkDeadline; }
  /// The application was started again while running: bring the window back. Always true.
  bool applicationShouldHandleReopen();
  bool launched() const { return web != nullptr; }
  /// Launch leaves the window hidden (a start at login): the first activation shows it, with its page loaded.
  void startHidden() { hiddenAtLaunch = true; }

  // Window delegate: closing only hides. Always false.
  bool windowShouldClose() override;
  /// The find bar searches as the user types; its label follows the count and the steps.
  void findBarTextChanged(const std::string& text) override;
  void findBarNext() override;
  void findBarPrevious() override;
  /// The highlights go with the bar.
  void findBarClosed() override;

  // Window visibility.
  void show(const Activation& by = {});
  void toggle(const Activation& by = {});

  // Web view delegate.
  /// Whether a navigation may go ahead; a web link leaving the service goes to the default browser instead.
  bool decidePolicyForNavigation(const std::optional<std::string>& url, TargetFrame frame) override;
  /// A page asked for a new window: never one of ours; the URL may go to the desktop.
  void createWebView(const std::optional<std::string>& url) override;
  /// Every permission request of the page on top gets an answer here, at once: true grants it.
  bool decidePermission(PermissionKind kind) override;
  bool decideClipboardRead(const std::vector<std::string>& frameOrigins) override;
  bool decidePageTransfer() override;
  /// A download began: true lets it go on to chooseDownloadDestination, false cancels it.
  bool decideDownload(const std::optional<std::string>& downloadUrl, TargetFrame frame) override;
  /// The dock's progress bar follows the running downloads.
  void downloadProgressed(DownloadId id, double fraction) override;
  /// The user is told where it went, with buttons that open it or show it in its folder.
  void downloadFinished(DownloadId id, const std::string& path) override;
  /// The user is told why, unless they cancelled it themselves.
  void downloadFailed(DownloadId id, const std::string& fileName, DownloadFailure failure) override;
  void findMatchesCounted(std::size_t count) override;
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
  /// The failure page goes up in place of the page; a page that failed for want of the network comes back when the
  /// network does.
  void didFailNavigation(const LoadFailure& failure) override;
  std::vector<std::string> notificationOrigins() override;
  /// The window comes forward, as for the tray's "Open".
  void notificationClicked() override;

  // System delegate: waking and the network's return catch up (a refresh, and a reload of a page that failed
  // offline). The refresh joins one in flight, and a storm of them makes one now and at most one after it.
  void prepareForSleep(bool sleeping) override;
  void networkAvailabilityChanged(bool available) override;

  // Status menu delegate. A menu the user has open is never changed under them: what changes meanwhile is drawn
  // when it closes, and a panel that announces the opening gets the menu of that moment.
  /// The panel is about to show the menu: rebuilt from the current state.
  void menuNeedsUpdate() override;
  void menuDidOpen() override;
  void menuDidClose() override;
  /// An entry was chosen: its action runs on a later pass of the main loop, with the task the entry carried, so
  /// it never runs inside the menu's own signal or while the entry is being replaced.
  void menuItemChosen(MenuAction action, std::optional<Task> carriedTask, Activation by) override;

  // Tasks menu delegate: the window's menu follows the tray menu's rules, and its entries act the same.
  void tasksMenuNeedsUpdate() override;
  void tasksMenuDidOpen() override;
  void tasksMenuDidClose() override;
  void tasksMenuItemChosen(MenuAction action, std::optional<Task> carriedTask) override;

  // Tray host delegate: the status menu goes where a user can reach it, the tray or the window's menu bar.
  void trayHostChanged(TrayHostEvent event) override;

  // Actions.
  void perform(MainMenuAction action) override;
  void perform(MenuAction action, const std::optional<Task>& carriedTask, const Activation& by = {});
  void goTask(const std::optional<Task>& carriedTask, const Activation& by = {});
  void doneTask(const std::optional<Task>& carriedTask);
  void toggleLogin();
  /// The hot key chooser, or the desktop's own dialog where the desktop decides the key.
  void chooseHotKey();
  void reload();
  void goBack();
  void zoomIn();
  void zoomOut();
  void zoomReset();
  /// Find…: the find bar, or its field again when it is open.
  void openFindBar();
  /// Find Next and Find Previous: the next or previous match of the bar's text; with no text, the bar opens.
  void findStep(bool forward);

  // Task feed. A refresh fetches, filters, orders and publishes the task list; every failure leaves the published
  // state alone. One is in flight at a time, from the cookie query until its request completes (or it ends without
  // one); RefreshSchedule decides when each starts.
  /// A refresh whose answer may be the one already on its way: joins a refresh in flight (the timer, the first
  /// refresh after launch).
  void refreshJoiningInFlight();
  /// A refresh whose request leaves after this moment, for when something has just changed (the user asked, a page
  /// loaded, a task was marked done): queued after the refresh in flight, if any. Several asks while one is in
  /// flight queue one.
  void refreshAfterInFlight();
  /// The session cookie header from the web view's cookies, delivered once on the main thread.
  void withCookies(std::function<void(std::string)> continuation);

  // Published state, for the platform and tests.
  /// The list the last successful refresh published, with the service's date of today that came with it; nothing
  /// before the first.
  const std::optional<TaskFeed>& publishedTasks() const { return published; }
  const std::optional<std::string>& currentPendingJoin() const { return pendingJoin; }

 private:
  void buildMenu();
  void setUpStatusItem();
  /// The state behind the tray menu changed: redrawn now, or when an open menu closes.
  void statusMenuChanged();
  void drawStatusMenu();
  /// The status menu for the current state.
  std::vector<MenuEntry> statusMenu();
  /// Starts following the panel that shows the tray item; until it is known, the menu is in neither place.
  void followTrayHost();
  /// Puts the window's Tasks menu up or takes it away as the tray host says; an open menu stays until it closes.
  void placeStatusMenu();
  void drawTasksMenu();
  void exportLauncherEntry();
  void showLauncherProgress(const std::optional<LauncherProgress>& progress);
  /// Reads the hot key setting; true when the key differs from the one read before.
  bool readHotKey();
  /// Asks the desktop for the key read last; the old one is let go first.
  void registerHotKey();
  /// The setting changed: the new key is asked for at once, and the texts that name it follow.
  void hotKeyChanged();
  /// Whether the key was had is known: the user is told once when it was not.
  void hotKeyOutcome(const std::string& accelerator, HotKeyOutcome outcome);
  /// The texts that name the key name it while it works (`bound`), and no key otherwise.
  void setBoundHotKey(bool bound);
  HotKeyWay hotKeyWayHere();
  /// What the desktop itself does with `accelerator`, nothing when it leaves the key free.
  std::optional<DesktopKeyUse> desktopUseOf(const std::string& accelerator);
  /// `fromLargeAnswer`: the list came from an answer whose memory is worth giving back (isLargeAnswer).
  void publish(TaskFeed feed, bool fromLargeAnswer);
  /// The number of tasks shown: those published, none before the first list.
  std::size_t dueCount() const { return published ? published->tasks.size() : 0; }
  /// Tells the refresh schedule an event and does what it answers.
  void ask(RefreshAsk why);
  void follow(RefreshStep step);
  void startRefresh();
  /// The refresh in flight has ended, with or without a request.
  void refreshEnded();
  void catchUp(RecoveryAction action);
  /// The address of the page on top, as the rules that ask whose page it is judge it: nothing while the failure
  /// page shows, from the failed load until a load that counts has finished.
  std::optional<std::string> pageOnTop();

  const ServiceAddress address;
  const bool serviceIsHttps;
  const std::optional<std::string> snapshotFile;
  Ports ports;

  std::unique_ptr<Window> window;
  std::unique_ptr<WebView> web;
  std::unique_ptr<StatusItem> status;
  DrawnMenu statusMenuDrawn;
  TrayHost trayHost;
  std::unique_ptr<Registration> trayHostWatch;
  std::unique_ptr<TasksMenu> tasksMenu;
  /// Made afresh with each Tasks menu.
  DrawnMenu tasksMenuDrawn;
  LauncherBadge launcherBadge;
  LauncherProgressBar downloadProgress;
  FindInPage findInPage;
  std::unique_ptr<LauncherEntry> launcherEntry;
  std::unique_ptr<HotKey> hotKey;
  std::unique_ptr<Registration> hotKeyWatch;
  /// The hot key asked for, in one spelling ("" for none), and its name in texts.
  std::string hotKeyAccelerator;
  std::string hotKeyName;
  /// The key's name while it works, "" while none does: what the tray, the Tasks menu and the tooltip say.
  std::string boundHotKeyName;
  /// What the desktop does with the key asked for last, when it was left to it.
  std::optional<DesktopKeyUse> hotKeyDesktopUse;
  /// Asking the portal showed there is none; a desktop does not grow one while the program runs.
  bool hotKeyNoPortal = false;
  bool hiddenAtLaunch = false;
  std::optional<TaskFeed> published;
  bool publishedFromLargeAnswer = false;
  std::unique_ptr<Registration> timer;
  std::optional<std::string> pendingJoin;
  CrashRecovery crashRecovery;
  NetworkRecovery networkRecovery;
  bool failurePageShown = false;
  std::unique_ptr<Registration> systemWatch;
  /// Held from launch until the work after the first page has started.
  std::unique_ptr<Registration> backgroundWorkDeadline;
  RefreshSchedule refreshSchedule;
};

}  // namespace tidewick
