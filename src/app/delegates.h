// What the desktop tells the controller (the delegates), one interface for each part of the desktop that speaks to
// it; what the controller asks of the desktop is in app/ports.h. Nothing here names a toolkit type.
#pragma once

#include <cstdint>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/main_menu.h"
#include "tasks/task.h"
#include "tray/status_menu.h"
#include "tray/tray_host.h"
#include "web/crash_recovery.h"
#include "web/downloads.h"
#include "web/main_frame_loads.h"
#include "web/navigation_rules.h"
#include "web/page_requests.h"
#include "web/page_transfers.h"

namespace tidewick {

/// The time stamp of the input event that asked for an action; 0 means "the event being handled now".
using EventTime = std::uint32_t;

/// What asked for the window to come forward: the input event's time stamp and the activation token the request
/// came with ("" for none). Wayland compositors let a window come forward only with such a token.
struct Activation {
  EventTime time = 0;
  std::string token;
};

// The controller implements them all; each adapter is given only the one it serves.

/// The application: its starts, links and requests handed over by later launches, and the main menu's commands.
class ApplicationDelegate {
 public:
  /// The application was started, or started again while running.
  virtual void applicationActivated() = 0;
  /// The application was started, or started again, with links to open.
  virtual void applicationOpened(const std::vector<std::string>& urls) = 0;
  /// A later launch asked to show or hide the window.
  virtual void toggleRequested() = 0;
  /// A later launch asked to fetch the task list again.
  virtual void refreshRequested() = 0;
  virtual void perform(MainMenuAction action) = 0;

 protected:
  ~ApplicationDelegate() = default;
};

/// The main window.
class WindowDelegate {
 public:
  /// The user asked to close the window: true lets it close.
  virtual bool windowShouldClose() = 0;
  /// The find bar's text changed as the user typed.
  virtual void findBarTextChanged(const std::string& text) = 0;
  /// Enter or Shift+Enter in the find bar.
  virtual void findBarNext() = 0;
  virtual void findBarPrevious() = 0;
  /// The find bar closed (Escape).
  virtual void findBarClosed() = 0;

 protected:
  ~WindowDelegate() = default;
};

/// The web view: what it may load and show, the page's requests, and its loads.
class WebViewDelegate {
 public:
  /// Whether a navigation may go ahead.
  virtual bool decidePolicyForNavigation(const std::optional<std::string>& url, TargetFrame frame) = 0;
  /// A page asked for a new window; none is ever made by the view.
  virtual void createWebView(const std::optional<std::string>& url) = 0;
  /// A permission request of the page on top: true grants it.
  virtual bool decidePermission(PermissionKind kind) = 0;
  /// The page asks to read the clipboard (navigator.clipboard); `frameOrigins` are the origins its frames' documents
  /// reported since its main frame committed (see clipboardReadAllowed). True grants it.
  virtual bool decideClipboardRead(const std::vector<std::string>& frameOrigins) = 0;
  /// The user pasted an image or dropped files on the page: true hands them to the page on top.
  virtual bool decidePageTransfer() = 0;
  /// A download began, started in `frame` (None where the view does not say): true lets it go on to
  /// chooseDownloadDestination, false cancels it.
  virtual bool decideDownload(const std::optional<std::string>& downloadUrl, TargetFrame frame) = 0;
  /// An accepted download received data: `fraction` of it is in (0 to 1), as far as the engine can tell.
  virtual void downloadProgressed(DownloadId id, double fraction) = 0;
  /// It was written whole to `path`.
  virtual void downloadFinished(DownloadId id, const std::string& path) = 0;
  /// It stopped before the end; `fileName` is the name it was to have. A download the user cancelled (the save
  /// dialog) ends here too, as DownloadFailure::Cancelled.
  virtual void downloadFailed(DownloadId id, const std::string& fileName, DownloadFailure failure) = 0;
  /// The engine counted the matches of a search asked for with WebView::find (up to 10,000; a page with more gives
  /// that many).
  virtual void findMatchesCounted(std::size_t count) = 0;
  virtual void chooseDownloadDestination(const std::string& suggestedName,
                                         std::function<void(std::optional<std::string>)> completion) = 0;
  virtual void webContentProcessDidTerminate(WebProcessEnd end) = 0;
  virtual void runOpenPanel(bool allowsMultipleSelection,
                            std::function<void(std::optional<std::vector<std::string>>)> completion) = 0;
  virtual void runJavaScriptAlert(const std::string& message) = 0;
  virtual bool runJavaScriptConfirm(const std::string& message) = 0;
  virtual std::optional<std::string> runJavaScriptTextInput(const std::string& prompt,
                                                            const std::optional<std::string>& defaultText) = 0;
  /// A main-frame load finished, and it counts (it did not fail).
  virtual void didFinishNavigation() = 0;
  /// A main-frame load failed and gets an error page: the controller shows its failure page (showFailurePage)
  /// before this returns.
  virtual void didFailNavigation(const LoadFailure& failure) = 0;
  /// The origins whose pages have notifications granted from the start, as "scheme://host[:port]"; asked whenever
  /// the engine starts a web content process.
  virtual std::vector<std::string> notificationOrigins() = 0;
  /// The user chose a notification of the page (its default action).
  virtual void notificationClicked() = 0;

 protected:
  ~WebViewDelegate() = default;
};

/// The machine and its network: logind's sleep signals and the network monitor.
class SystemDelegate {
 public:
  /// logind's PrepareForSleep: true as the machine goes to sleep, false as it wakes.
  virtual void prepareForSleep(bool sleeping) = 0;
  /// Whether the network is available: once as the watch starts, then at every change.
  virtual void networkAvailabilityChanged(bool available) = 0;

 protected:
  ~SystemDelegate() = default;
};

/// The tray item's menu.
class StatusMenuDelegate {
 public:
  /// The panel is about to show the menu.
  virtual void menuNeedsUpdate() = 0;
  virtual void menuDidOpen() = 0;
  virtual void menuDidClose() = 0;
  /// An entry was chosen, with the task it was drawn with; `by` carries the activation token the panel handed the
  /// item for the menu, where it hands one.
  virtual void menuItemChosen(MenuAction action, std::optional<Task> carriedTask, Activation by) = 0;

 protected:
  ~StatusMenuDelegate() = default;
};

/// The window's "Tasks" menu, where the status menu is drawn while no panel shows the tray item.
class TasksMenuDelegate {
 public:
  /// The menu is about to open.
  virtual void tasksMenuNeedsUpdate() = 0;
  virtual void tasksMenuDidOpen() = 0;
  virtual void tasksMenuDidClose() = 0;
  /// An entry was chosen, with the task it was drawn with.
  virtual void tasksMenuItemChosen(MenuAction action, std::optional<Task> carriedTask) = 0;

 protected:
  ~TasksMenuDelegate() = default;
};

/// Whether a panel shows the tray item: the watcher on the session bus, its hosts, and the item's registration.
class TrayHostDelegate {
 public:
  virtual void trayHostChanged(TrayHostEvent event) = 0;

 protected:
  ~TrayHostDelegate() = default;
};

}  // namespace tidewick
