// What the controller asks of the desktop (the ports), as small interfaces; what the desktop tells the controller is
// in app/delegates.h. The GTK implementation ships; the tests use a fake one. Nothing here names a toolkit type.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/delegates.h"
#include "net/http.h"
#include "shell/desktop_keys.h"
#include "shell/hot_key.h"
#include "shell/hot_key_notice.h"
#include "shell/main_menu.h"
#include "shell/window_geometry.h"
#include "tasks/cookie_header.h"
#include "tray/launcher_entry.h"
#include "tray/status_menu.h"

namespace tidewick {

/// A button of a notification, and what choosing it does.
struct NotificationButton {
  std::string label;
  std::function<void()> chosen;
};

/// The one embedded web view.
class WebView {
 public:
  virtual ~WebView() = default;
  virtual void load(const std::string& url) = 0;
  virtual void reload() = 0;
  /// The URL of the page in the main frame, nothing before the first load.
  virtual std::optional<std::string> currentUrl() = 0;
  virtual bool canGoBack() = 0;
  virtual void goBack() = 0;
  virtual double zoom() = 0;
  virtual void setZoom(double zoom) = 0;
  /// Runs a script in the main frame's current page; its result and errors are ignored.
  virtual void evaluateScript(const std::string& script) = 0;
  /// Every cookie of the persistent store, in store order, answered once on the main thread.
  virtual void allCookies(std::function<void(std::vector<CookieRecord>)> answer) = 0;
  /// Shows `html`, the program's own page, in place of the page at `failedUrl` whose load failed: the page's
  /// address stays `failedUrl`, so that Reload (and a reload after the network's return) loads that address again,
  /// and Back leaves the failed page as it would leave the page. Called while the view reports the failure.
  virtual void showFailurePage(const std::string& html, const std::string& failedUrl) = 0;
  /// Writes a PNG of the visible area to `path`; any failure is silent.
  virtual void writeSnapshot(const std::string& path) = 0;
  virtual void editingCommand(EditCommand command) = 0;
  /// Searches the page for `text`, ignoring case and wrapping around, and selects and highlights its first match;
  /// the number of matches reaches the delegate later (findMatchesCounted), once per call.
  virtual void find(const std::string& text) = 0;
  /// Selects the next or the previous match of the last search, wrapping around.
  virtual void findNext() = 0;
  virtual void findPrevious() = 0;
  /// Ends the search and takes the highlights away.
  virtual void endFind() = 0;
  /// The desktop's print dialog for the page, above the window.
  virtual void print() = 0;
};

struct WindowSettings {
  std::string title;
  Size contentSize;
  /// Where the platform keeps the frame between runs.
  std::string frameName;
  /// The find bar's field as screen readers name it.
  std::string findFieldName;
};

/// The one main window. It is hidden, never destroyed.
class Window {
 public:
  virtual ~Window() = default;
  /// Brings the application forward with the window on top and focused.
  virtual void present(const Activation& by) = 0;
  /// Hides the main window only (closing it).
  virtual void hide() = 0;
  /// Hides every window of the application, the main one with its dialogs; present() brings them all back.
  virtual void hideApplication() = 0;
  virtual void minimize() = 0;
  /// Asks the window to close; the platform then asks the controller (windowShouldClose).
  virtual void close() = 0;
  /// On screen: not hidden and not minimised.
  virtual bool isVisible() = 0;
  /// The application is the one the user works in: any of its windows (a dialog or file chooser in front
  /// included) has the focus.
  virtual bool isActive() = 0;
  /// Opens the find bar above the page with the focus in its field, its text selected; its text and keys go to the
  /// window's delegate. Closing it (Escape) gives the focus back to the page.
  virtual void showFindBar() = 0;
  /// The find bar's label beside the field ("2 of 3", "No matches", "").
  virtual void setFindStatus(const std::string& status) = 0;
};

/// The page zoom, kept between runs.
class ZoomStore {
 public:
  virtual ~ZoomStore() = default;
  /// The zoom an earlier run kept, as read: nothing when none was kept or it could not be read as a number.
  virtual std::optional<double> kept() = 0;
  /// Keeps `zoom` for the next run, at once.
  virtual void keep(double zoom) = 0;
};

/// The tray item. Entries call back into the controller through the status menu delegate.
class StatusItem {
 public:
  virtual ~StatusItem() = default;
  virtual void setTitle(const StatusTitle& title) = 0;
  virtual void setTooltip(const std::string& tooltip) = 0;
  /// Draws `badge` into the icon, for panels that show the icon alone; "" shows the plain icon.
  virtual void setBadge(const std::string& badge) = 0;
  /// Replaces the whole menu with these entries.
  virtual void setMenu(const std::vector<MenuEntry>& entries) = 0;
  /// Tells `delegate` whenever the item registers with a watcher or loses it, for as long as the item lives.
  virtual void watchConnection(TrayHostDelegate& delegate) = 0;
};

/// The "Tasks" menu in the window's menu bar, last of its menus, for as long as this is held. Entries call back
/// into the controller through the tasks menu delegate.
class TasksMenu {
 public:
  virtual ~TasksMenu() = default;
  /// Replaces the whole menu with these entries.
  virtual void setMenu(const std::vector<MenuEntry>& entries) = 0;
};

/// The application's entry as docks and task managers read it (com.canonical.Unity.LauncherEntry), for as long
/// as this is held.
class LauncherEntry {
 public:
  virtual ~LauncherEntry() = default;
  /// Sends the new values to docks, and answers queries with them from now on.
  virtual void setCount(const LauncherCount& count) = 0;
  /// The same for the progress bar over the icon.
  virtual void setProgress(const LauncherProgress& progress) = 0;
};

/// The login item of the application (XDG autostart on Linux).
enum class LoginItemStatus { NotRegistered, Enabled };

class LoginItems {
 public:
  virtual ~LoginItems() = default;
  virtual LoginItemStatus status() = 0;
  /// Nothing on success, otherwise the error's description.
  virtual std::optional<std::string> registerItem() = 0;
  virtual std::optional<std::string> unregisterItem() = 0;
};

/// Something the desktop keeps up for the controller (a timer, a hot key) while this is held; dropping it ends it.
class Registration {
 public:
  virtual ~Registration() = default;
};

/// The global hot key, held while this is.
class HotKey : public Registration {
 public:
  /// Opens the desktop's own dialog for changing the key, where the desktop decides it (the GlobalShortcuts portal
  /// from its version 2 on). False where there is no such dialog: the program's own chooser serves then.
  virtual bool configure() = 0;
};

/// The hot key the user chose (GSettings on Linux), and what the user was told about it, kept between runs.
class HotKeySettings {
 public:
  virtual ~HotKeySettings() = default;
  /// The setting: an accelerator in GTK's syntax, "" for no hot key; the default where the setting cannot be read.
  virtual std::string hotKey() = 0;
  /// Changes the setting; the watch reports it as it reports any change.
  virtual void setHotKey(const std::string& accelerator) = 0;
  /// Calls `changed` on the main thread after every change of the setting (by the program or from outside), for
  /// as long as the answer is held.
  virtual std::unique_ptr<Registration> watchHotKey(std::function<void()> changed) = 0;
  /// What the user was last told could not be had; nothing when nothing was, or it was forgotten.
  virtual std::optional<HotKeyNotice> toldAbout() = 0;
  virtual void keepToldAbout(const std::optional<HotKeyNotice>& notice) = 0;
  /// The key last known to work (an accelerator), kept for `--help`, which reaches no running program; nothing
  /// while none works.
  virtual void keepBoundHotKey(const std::optional<std::string>& accelerator) = 0;
};

/// The desktop's own keyboard settings: the keys it uses itself, and the one custom shortcut that runs Tidewick.
class DesktopKeys {
 public:
  virtual ~DesktopKeys() = default;
  /// The desktop whose settings these are.
  virtual KeyDesktop desktop() = 0;
  /// The keys the desktop's settings bind, the user's custom shortcuts among them but not Tidewick's own; none
  /// where nothing can be read.
  virtual std::vector<DesktopKeyList> keyLists() = 0;
  /// Whether the desktop's settings hold custom shortcuts that can be written.
  virtual bool holdsCustomShortcuts() = 0;
  /// The key of Tidewick's custom shortcut, nothing when there is none.
  virtual std::optional<std::string> ourShortcut() = 0;
  /// Makes Tidewick's custom shortcut, or changes it, to run the toggle at `accelerator`; the user's other
  /// shortcuts stay as they are. False when it could not be written.
  virtual bool writeShortcut(const std::string& accelerator) = 0;
  /// Takes Tidewick's custom shortcut away, and only it.
  virtual void removeShortcut() = 0;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  /// Sends the request; `completion` runs exactly once on the main thread, whatever the outcome, within the
  /// request's time limit. Requests still running at quit are cancelled and never complete.
  virtual void send(HttpRequest request, std::function<void(HttpResponse)> completion) = 0;
};

/// One background thread for work too slow for the main loop (decoding a task document).
class Worker {
 public:
  virtual ~Worker() = default;
  /// Runs `job` on the worker, after the jobs queued before it; callable from the main thread. A job may post to
  /// the main queue and touches nothing else the controller owns. Jobs not started by quit never run.
  virtual void run(std::function<void()> job) = 0;
};

/// The allocator behind the process's memory.
class Memory {
 public:
  virtual ~Memory() = default;
  /// Gives memory already freed back to the system, where the allocator would keep it for later use.
  virtual void returnFreed() = 0;
};

/// The main loop: everything that touches the controller's state runs on it.
class MainQueue {
 public:
  virtual ~MainQueue() = default;
  /// Runs `job` on the main thread after the work already queued; callable from any thread.
  virtual void post(std::function<void()> job) = 0;
  /// Runs `job` once on the main thread after `milliseconds`.
  virtual void postAfter(unsigned milliseconds, std::function<void()> job) = 0;
  /// Runs `tick` on the main thread every `seconds`, the first time one interval from now, for as long as the
  /// answer is held.
  virtual std::unique_ptr<Registration> repeatEvery(unsigned seconds, std::function<void()> tick) = 0;
  /// Milliseconds on a clock that goes on while the machine sleeps (unlike the timers above, which stop then).
  virtual std::uint64_t bootMilliseconds() = 0;
};

/// Native dialogs. The modal ones return when the user has answered.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void alert(const std::string& message) = 0;
  /// True only for "OK".
  virtual bool confirm(const std::string& message) = 0;
  /// The field's text for "OK" (possibly empty), nothing for any other answer.
  virtual std::optional<std::string> prompt(const std::string& message, const std::string& defaultText) = 0;
  /// A modeless file chooser for files (never folders); `chosen` runs once with local paths, or nothing when
  /// the user cancelled.
  virtual void chooseFiles(bool multiple, std::function<void(std::optional<std::vector<std::string>>)> chosen) = 0;
  /// A modeless save dialog that proposes `suggestedName` and asks before replacing a file; `chosen` runs once
  /// with the local path, or nothing when the user cancelled.
  virtual void chooseSaveLocation(const std::string& suggestedName,
                                  std::function<void(std::optional<std::string>)> chosen) = 0;
  /// The hot key chooser, modeless, showing `current` (an accelerator, "" for none); `chosen` runs once with the
  /// new accelerator ("" for no hot key), or nothing when the user cancelled. Asked again while it is open, it comes
  /// forward and the first `chosen` stands.
  /// `way` says how the key works on this desktop; `refusal` answers a key pressed with why it cannot be had
  /// (the chooser shows it and waits for another), or nothing to take it.
  virtual void chooseHotKey(const std::string& current, const std::string& way,
                            std::function<std::optional<std::string>(const std::string&)> refusal,
                            std::function<void(std::optional<std::string>)> chosen) = 0;
  /// An application-modal alert with a message and an informative text, and one button.
  virtual void failureAlert(const std::string& message, const std::string& informative) = 0;
  virtual void aboutPanel() = 0;
};

/// Everything else the controller asks of the desktop.
class Desktop {
 public:
  virtual ~Desktop() = default;
  /// The main screen's usable area, or nothing without a screen.
  virtual std::optional<Size> visibleScreenFrame() = 0;
  /// The application's menu bar; its commands go to `commands`.
  virtual void installMainMenu(const std::vector<MainMenu>& menus, ApplicationDelegate& commands) = 0;
  virtual std::unique_ptr<WebView> makeWebView(WebViewDelegate& delegate) = 0;
  virtual std::unique_ptr<Window> createWindow(const WindowSettings& settings, WebView& content,
                                               WindowDelegate& delegate) = 0;
  /// The tray item, or nothing where the desktop offers no tray.
  virtual std::unique_ptr<StatusItem> createStatusItem(StatusMenuDelegate& delegate) = 0;
  /// Follows the session bus's StatusNotifierWatcher and its hosts while the answer is held, telling `delegate`
  /// what it has at start and every change after.
  virtual std::unique_ptr<Registration> watchTrayHost(TrayHostDelegate& delegate) = 0;
  /// Adds the "Tasks" menu to the main window's menu bar, empty; nothing where the window has no menu bar.
  virtual std::unique_ptr<TasksMenu> createTasksMenu(TasksMenuDelegate& delegate) = 0;
  /// Puts the application's launcher entry on the session bus answering with `initial`; nothing without a bus.
  virtual std::unique_ptr<LauncherEntry> exportLauncherEntry(const LauncherCount& initial) = 0;
  /// Asks for the global hot key `accelerator` (GTK's syntax); while the answer is held, `pressed` runs on the main
  /// thread for each press with what the press carried. `outcome` runs once on the main thread when it is known
  /// whether the key is had (at once for an X11 grab, later where the desktop is asked), never after the answer is
  /// dropped.
  virtual std::unique_ptr<HotKey> registerHotKey(const std::string& accelerator,
                                                 std::function<void(Activation)> pressed,
                                                 std::function<void(HotKeyOutcome)> outcome) = 0;
  /// The kind of display the program's windows are on.
  virtual DisplayKind displayKind() = 0;
  /// The desktop the program runs on, as far as a hot key goes: a key taken on one may be free on another.
  virtual std::string desktopName() = 0;
  /// A desktop notification with `title`, `body` and one button `button` that performs `action`; where no
  /// notification server runs, one line on standard error says the same.
  virtual void notify(const std::string& title, const std::string& body, const std::string& button,
                      MainMenuAction action) = 0;
  /// Watches sleep and the network for as long as the answer is held; events reach `delegate` on the main thread,
  /// the network's availability first while this call runs. Where the desktop has no logind or no bus, those
  /// events just never come.
  virtual std::unique_ptr<Registration> watchSleepAndNetwork(SystemDelegate& delegate) = 0;
  /// Hands a URL to the desktop's default handler for its scheme (the default browser for web links).
  virtual void openUrl(const std::string& url) = 0;
  /// A desktop notification `id` (replacing one shown under it) with `title`, `body` and `buttons`; where no
  /// notification server runs, nothing is shown or printed.
  virtual void notifyWithButtons(const std::string& id, const std::string& title, const std::string& body,
                                 std::vector<NotificationButton> buttons) = 0;
  /// Opens the local file `path` in the desktop's default application for its type.
  virtual void openFile(const std::string& path) = 0;
  /// Shows the local file `path` selected in the file manager, or opens its folder where no file manager offers
  /// to.
  virtual void showInFolder(const std::string& path) = 0;
  virtual void quit() = 0;
};

/// The ports the controller is given, all owned elsewhere and outliving it.
struct Ports {
  Desktop& desktop;
  Dialogs& dialogs;
  MainQueue& mainQueue;
  HttpClient& http;
  LoginItems& loginItems;
  Worker& worker;
  Memory& memory;
  ZoomStore& zoomStore;
  HotKeySettings& hotKeySettings;
  DesktopKeys& desktopKeys;
};

}  // namespace tidewick
