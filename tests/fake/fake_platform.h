// A deterministic stand-in for the desktop: records what the controller asks for, in one shared log, and lets a
// test answer cookies, HTTP requests, dialogs and timers when it chooses.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ports.h"

namespace tidewick::fake {

using Log = std::vector<std::string>;

/// Runs `dropped` when the controller lets go of what it registered.
class FakeRegistration : public Registration {
 public:
  explicit FakeRegistration(std::function<void()> dropped) : dropped(std::move(dropped)) {}
  ~FakeRegistration() override { dropped(); }

 private:
  std::function<void()> dropped;
};

class FakeWebView : public WebView {
 public:
  explicit FakeWebView(Log& log) : log(log) {}
  // Like the real view, the page's URL is the one asked for from the moment the load starts.
  void load(const std::string& url) override {
    log.push_back("web.load " + url);
    pageUrl = url;
  }
  void reload() override { log.push_back("web.reload"); }
  std::optional<std::string> currentUrl() override { return pageUrl; }
  bool canGoBack() override { return history; }
  void goBack() override { log.push_back("web.back"); }
  double zoom() override { return zoomLevel; }
  void setZoom(double zoom) override { zoomLevel = zoom; }
  void evaluateScript(const std::string& script) override {
    log.push_back("web.script");
    scripts.push_back(script);
  }
  void allCookies(std::function<void(std::vector<CookieRecord>)> answer) override {
    log.push_back("web.cookies");
    cookieQueries.push_back(std::move(answer));
    if (answerCookiesAtOnce) answerCookies();
  }
  void showFailurePage(const std::string& html, const std::string& failedUrl) override {
    log.push_back("web.failurePage " + failedUrl);
    failurePages.push_back(html);
    pageUrl = failedUrl;
  }
  void writeSnapshot(const std::string& path) override { log.push_back("web.snapshot " + path); }
  void editingCommand(EditCommand command) override { log.push_back("web.edit " + std::to_string(int(command))); }
  void find(const std::string& text) override { log.push_back("web.find " + text); }
  void findNext() override { log.push_back("web.findNext"); }
  void findPrevious() override { log.push_back("web.findPrevious"); }
  void endFind() override { log.push_back("web.endFind"); }
  void print() override { log.push_back("web.print"); }

  /// Answers every waiting cookie query with the current store.
  void answerCookies() {
    auto queries = std::move(cookieQueries);
    cookieQueries.clear();
    for (auto& answer : queries) answer(cookies);
  }

  Log& log;
  std::optional<std::string> pageUrl;
  bool history = false;
  double zoomLevel = 1.0;
  std::vector<std::string> scripts;
  /// The HTML of every failure page shown, in order.
  std::vector<std::string> failurePages;
  std::vector<CookieRecord> cookies;
  bool answerCookiesAtOnce = true;
  std::vector<std::function<void(std::vector<CookieRecord>)>> cookieQueries;
};

class FakeWindow : public Window {
 public:
  FakeWindow(Log& log, WindowSettings settings) : log(log), settings(std::move(settings)) {}
  void present(const Activation& by) override {
    log.push_back("window.present " + std::to_string(by.time) + (by.token.empty() ? "" : " token=" + by.token));
    visible = true;
    active = true;
  }
  void hide() override {
    log.push_back("window.hide");
    visible = false;
    active = false;
  }
  void hideApplication() override {
    log.push_back("window.hideApplication");
    visible = false;
    active = false;
  }
  void minimize() override {
    log.push_back("window.minimize");
    visible = false;
  }
  void close() override { log.push_back("window.close"); }
  bool isVisible() override { return visible; }
  bool isActive() override { return active; }
  void showFindBar() override { log.push_back("window.findBar"); }
  void setFindStatus(const std::string& status) override { log.push_back("window.findStatus " + status); }

  Log& log;
  WindowSettings settings;
  bool visible = false;
  bool active = false;
};

/// What the state file holds for the zoom.
class FakeZoomStore : public ZoomStore {
 public:
  std::optional<double> kept() override { return zoom; }
  void keep(double kept) override { zoom = kept; }

  std::optional<double> zoom;
};

class FakeStatusItem : public StatusItem {
 public:
  explicit FakeStatusItem(Log& log) : log(log) {}
  void setTitle(const StatusTitle& shown) override {
    log.push_back("status.title " + shown.text);
    title = shown.text;
    titleGuide = shown.widthGuide;
  }
  void setTooltip(const std::string& text) override { tooltip = text; }
  void setBadge(const std::string& shown) override { badges.push_back(shown); }
  void setMenu(const std::vector<MenuEntry>& entries) override {
    log.push_back("status.menu");
    menu = entries;
  }
  void watchConnection(TrayHostDelegate& delegate) override {
    log.push_back("status.watchConnection");
    connection = &delegate;
  }

  Log& log;
  std::string title;
  std::string titleGuide;
  std::string tooltip;
  /// Every badge drawn, in order.
  std::vector<std::string> badges;
  std::vector<MenuEntry> menu;
  TrayHostDelegate* connection = nullptr;
};

/// The window's Tasks menu; `shown` says whether it is still in the menu bar.
class FakeTasksMenu : public TasksMenu {
 public:
  FakeTasksMenu(Log& log, FakeTasksMenu*& shown) : log(log), shown(shown) { shown = this; }
  ~FakeTasksMenu() override {
    log.push_back("tasks.remove");
    shown = nullptr;
  }
  void setMenu(const std::vector<MenuEntry>& entries) override {
    log.push_back("tasks.menu");
    menu = entries;
  }

  Log& log;
  FakeTasksMenu*& shown;
  std::vector<MenuEntry> menu;
};

/// The launcher entry on the bus: what it was sent, in order, and what it answers.
class FakeLauncherEntry : public LauncherEntry {
 public:
  FakeLauncherEntry(Log& log, LauncherCount initial) : log(log), answer(initial) {}
  void setCount(const LauncherCount& count) override {
    log.push_back("dock.count " + std::to_string(count.count) + (count.countVisible ? " visible" : " hidden"));
    sent.push_back(count);
    answer = count;
  }
  void setProgress(const LauncherProgress& progress) override {
    log.push_back("dock.progress " + std::to_string(int(progress.progress * 100 + 0.5)) +
                  (progress.progressVisible ? " visible" : " hidden"));
  }

  Log& log;
  LauncherCount answer;
  std::vector<LauncherCount> sent;
};

class FakeLoginItems : public LoginItems {
 public:
  explicit FakeLoginItems(Log& log) : log(log) {}
  LoginItemStatus status() override { return current; }
  std::optional<std::string> registerItem() override {
    log.push_back("login.register");
    if (!failure) current = LoginItemStatus::Enabled;
    return failure;
  }
  std::optional<std::string> unregisterItem() override {
    log.push_back("login.unregister");
    if (!failure) current = LoginItemStatus::NotRegistered;
    return failure;
  }

  Log& log;
  LoginItemStatus current = LoginItemStatus::NotRegistered;
  std::optional<std::string> failure;
};

class FakeHttpClient : public HttpClient {
 public:
  explicit FakeHttpClient(Log& log) : log(log) {}
  struct Sent {
    HttpRequest request;
    std::function<void(HttpResponse)> completion;
  };
  void send(HttpRequest request, std::function<void(HttpResponse)> completion) override {
    log.push_back("http." + request.method + " " + request.url);
    sent.push_back(Sent{std::move(request), std::move(completion)});
  }
  /// Completes request `index` as the client does, on the main loop.
  void respond(std::size_t index, HttpResponse response) {
    auto completion = std::move(sent.at(index).completion);
    completion(std::move(response));
  }

  Log& log;
  std::vector<Sent> sent;
};

/// The background thread, run by hand: jobs wait until the test runs them.
class FakeWorker : public Worker {
 public:
  void run(std::function<void()> job) override { queued.push_back(std::move(job)); }
  /// Runs the queued jobs in order, including any they queue.
  void runJobs() {
    while (!queued.empty()) {
      auto job = std::move(queued.front());
      queued.erase(queued.begin());
      job();
    }
  }
  std::vector<std::function<void()>> queued;
};

/// Counts the times freed memory was handed back.
class FakeMemory : public Memory {
 public:
  void returnFreed() override {
    ++returned;
    if (whenReturned) whenReturned();
  }
  int returned = 0;
  /// Runs at each return, for a test to look at what was freed by then.
  std::function<void()> whenReturned;
};

/// A main loop with a virtual clock: posted jobs run in order on runPending(); timers fire on advance().
class FakeMainQueue : public MainQueue {
 public:
  void post(std::function<void()> job) override { posted.push_back(std::move(job)); }
  void postAfter(unsigned milliseconds, std::function<void()> job) override {
    timers.push_back(Timer{now + milliseconds, 0, std::move(job)});
  }
  /// The virtual clock; here sleep is not simulated, so it is the timers' clock too.
  std::uint64_t bootMilliseconds() override { return now; }
  std::unique_ptr<Registration> repeatEvery(unsigned seconds, std::function<void()> tick) override {
    const unsigned id = ++lastTimerId;
    timers.push_back(Timer{now + seconds * 1000ull, seconds * 1000ull, std::move(tick), id});
    return std::make_unique<FakeRegistration>(
        [this, id] { std::erase_if(timers, [id](const Timer& timer) { return timer.id == id; }); });
  }

  /// Runs posted jobs, including those they post, until none is left.
  void runPending() {
    while (!posted.empty()) {
      auto job = std::move(posted.front());
      posted.erase(posted.begin());
      job();
    }
  }
  /// Moves the clock on, firing due timers in time order, each followed by the jobs it posted.
  void advance(std::uint64_t milliseconds) {
    const std::uint64_t end = now + milliseconds;
    for (;;) {
      auto next =
          std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
      if (next == timers.end() || next->due > end) break;
      now = next->due;
      const std::function<void()> job = next->job;
      if (next->interval) {
        next->due += next->interval;
      } else {
        timers.erase(next);
      }
      job();
      runPending();
    }
    now = end;
  }

  struct Timer {
    std::uint64_t due;
    std::uint64_t interval;
    std::function<void()> job;
    unsigned id = 0;  ///< A repeating timer's, for its registration.
  };
  unsigned lastTimerId = 0;
  std::uint64_t now = 0;
  std::vector<std::function<void()>> posted;
  std::vector<Timer> timers;
};

class FakeDialogs : public Dialogs {
 public:
  explicit FakeDialogs(Log& log) : log(log) {}
  void alert(const std::string& message) override { log.push_back("dialog.alert " + message); }
  bool confirm(const std::string& message) override {
    log.push_back("dialog.confirm " + message);
    return confirmAnswer;
  }
  std::optional<std::string> prompt(const std::string& message, const std::string& defaultText) override {
    log.push_back("dialog.prompt " + message + " [" + defaultText + "]");
    return promptAnswer;
  }
  void chooseFiles(bool multiple, std::function<void(std::optional<std::vector<std::string>>)> chosen) override {
    log.push_back(std::string("dialog.files ") + (multiple ? "multiple" : "single"));
    fileChoices.push_back(std::move(chosen));
  }
  void chooseSaveLocation(const std::string& suggestedName,
                          std::function<void(std::optional<std::string>)> chosen) override {
    log.push_back("dialog.save " + suggestedName);
    saveChoices.push_back(std::move(chosen));
  }
  void failureAlert(const std::string& message, const std::string& informative) override {
    log.push_back("dialog.failure " + message + " | " + informative);
  }
  void aboutPanel() override { log.push_back("dialog.about"); }
  void chooseHotKey(const std::string& current, const std::string& way,
                    std::function<std::optional<std::string>(const std::string&)> refusal,
                    std::function<void(std::optional<std::string>)> chosen) override {
    log.push_back("dialog.hotkey " + current);
    hotKeyWay = way;
    hotKeyRefusal = std::move(refusal);
    hotKeyChoices.push_back(std::move(chosen));
  }

  Log& log;
  bool confirmAnswer = true;
  std::optional<std::string> promptAnswer;
  std::vector<std::function<void(std::optional<std::vector<std::string>>)>> fileChoices;
  std::vector<std::function<void(std::optional<std::string>)>> saveChoices;
  std::vector<std::function<void(std::optional<std::string>)>> hotKeyChoices;
  /// What the chooser opened last says of the key's way, and answers a key pressed in it.
  std::string hotKeyWay;
  std::function<std::optional<std::string>(const std::string&)> hotKeyRefusal;
};

/// The hot key setting in memory; a change reaches the watch at once, as GSettings' signal would.
class FakeHotKeySettings : public HotKeySettings {
 public:
  explicit FakeHotKeySettings(Log& log) : log(log) {}
  std::string hotKey() override { return value; }
  void setHotKey(const std::string& accelerator) override {
    log.push_back("settings.hotkey " + accelerator);
    change(accelerator);
  }
  std::unique_ptr<Registration> watchHotKey(std::function<void()> changed) override {
    watch = std::move(changed);
    return std::make_unique<FakeRegistration>([this] { watch = nullptr; });
  }
  std::optional<HotKeyNotice> toldAbout() override { return told; }
  void keepToldAbout(const std::optional<HotKeyNotice>& notice) override { told = notice; }
  void keepBoundHotKey(const std::optional<std::string>& accelerator) override { bound = accelerator; }

  /// The setting changed, by the program or from outside.
  void change(const std::string& accelerator) {
    value = accelerator;
    if (watch) watch();
  }

  Log& log;
  std::string value = "<Alt>space";
  std::optional<HotKeyNotice> told;
  std::optional<std::string> bound;
  std::function<void()> watch;
};

/// The desktop's keyboard settings in memory: the keys it binds, and Tidewick's custom shortcut where the desktop
/// holds custom shortcuts.
class FakeDesktopKeys : public DesktopKeys {
 public:
  explicit FakeDesktopKeys(Log& log) : log(log) {}
  KeyDesktop desktop() override { return keyDesktop; }
  std::vector<DesktopKeyList> keyLists() override { return lists; }
  bool holdsCustomShortcuts() override { return customShortcuts; }
  std::optional<std::string> ourShortcut() override { return ours; }
  bool writeShortcut(const std::string& accelerator) override {
    log.push_back("desktopkeys.write " + accelerator);
    if (!writable) return false;
    ours = accelerator;
    return true;
  }
  void removeShortcut() override {
    log.push_back("desktopkeys.remove");
    ours.reset();
  }

  Log& log;
  KeyDesktop keyDesktop = KeyDesktop::Other;
  std::vector<DesktopKeyList> lists;
  bool customShortcuts = false;
  bool writable = true;
  std::optional<std::string> ours;
};

/// The hot key as the desktop holds it: asked for with an accelerator, pressed by the test, its outcome told when
/// the test says.
class FakeHotKey : public HotKey {
 public:
  FakeHotKey(std::function<void()> dropped, bool configurable, Log& log)
      : dropped(std::move(dropped)), configurable(configurable), log(log) {}
  ~FakeHotKey() override { dropped(); }
  bool configure() override {
    if (configurable) log.push_back("hotkey.configure");
    return configurable;
  }

 private:
  std::function<void()> dropped;
  bool configurable;
  Log& log;
};

class FakeDesktop : public Desktop {
 public:
  explicit FakeDesktop(Log& log) : log(log) {}
  std::optional<Size> visibleScreenFrame() override { return screen; }
  void installMainMenu(const std::vector<MainMenu>& menus, ApplicationDelegate& commands) override {
    log.push_back("menu.install");
    mainMenu = menus;
    menuCommands = &commands;
  }
  std::unique_ptr<WebView> makeWebView(WebViewDelegate& delegate) override {
    log.push_back("web.create");
    auto view = std::make_unique<FakeWebView>(log);
    web = view.get();
    webDelegate = &delegate;
    return view;
  }
  std::unique_ptr<Window> createWindow(const WindowSettings& settings, WebView&, WindowDelegate& delegate) override {
    log.push_back("window.create");
    auto created = std::make_unique<FakeWindow>(log, settings);
    window = created.get();
    windowDelegate = &delegate;
    return created;
  }
  std::unique_ptr<StatusItem> createStatusItem(StatusMenuDelegate& delegate) override {
    log.push_back("status.create");
    if (!trayAvailable) return nullptr;
    auto item = std::make_unique<FakeStatusItem>(log);
    status = item.get();
    statusMenuDelegate = &delegate;
    return item;
  }
  std::unique_ptr<Registration> watchTrayHost(TrayHostDelegate& delegate) override {
    log.push_back("trayhost.watch");
    trayHost = &delegate;
    return std::make_unique<FakeRegistration>([this] { trayHost = nullptr; });
  }
  std::unique_ptr<TasksMenu> createTasksMenu(TasksMenuDelegate& delegate) override {
    log.push_back("tasks.create");
    tasksMenuDelegate = &delegate;
    return std::make_unique<FakeTasksMenu>(log, tasksMenu);
  }
  std::unique_ptr<LauncherEntry> exportLauncherEntry(const LauncherCount& initial) override {
    log.push_back("dock.export");
    if (!busAvailable) return nullptr;
    auto entry = std::make_unique<FakeLauncherEntry>(log, initial);
    launcherEntry = entry.get();
    return entry;
  }
  // Where the hot key cannot be had, the registration stands but no press ever comes. The outcome is told at once
  // when `hotKeyOutcomeAtOnce` says so, otherwise when the test calls hotKeyOutcome.
  std::unique_ptr<HotKey> registerHotKey(const std::string& accelerator, std::function<void(Activation)> pressed,
                                         std::function<void(HotKeyOutcome)> outcome) override {
    log.push_back("hotkey.register");
    hotKeyAccelerator = accelerator;
    if (hotKeyAvailable) hotKeyPressed = std::move(pressed);
    hotKeyOutcome = std::move(outcome);
    if (hotKeyOutcomeAtOnce) hotKeyOutcome(*hotKeyOutcomeAtOnce);
    return std::make_unique<FakeHotKey>(
        [this] {
          hotKeyPressed = nullptr;
          hotKeyOutcome = nullptr;
          hotKeyAccelerator.reset();
        },
        hotKeyConfigurable, log);
  }
  DisplayKind displayKind() override { return display; }
  std::string desktopName() override { return desktop; }
  void notify(const std::string& title, const std::string& body, const std::string& button,
              MainMenuAction action) override {
    log.push_back("desktop.notify " + title + " | " + body + " [" + button + " -> " + actionName(action) + "]");
  }
  // The network's availability at the start of the watch is told at once, as the monitor's value then.
  std::unique_ptr<Registration> watchSleepAndNetwork(SystemDelegate& delegate) override {
    systemDelegate = &delegate;
    if (networkAtStart) delegate.networkAvailabilityChanged(*networkAtStart);
    return std::make_unique<FakeRegistration>([this] { systemDelegate = nullptr; });
  }
  void openUrl(const std::string& url) override { log.push_back("desktop.open " + url); }
  void notifyWithButtons(const std::string& id, const std::string& title, const std::string& body,
                         std::vector<NotificationButton> buttons) override {
    std::string line = "desktop.notify " + id + " " + title + " | " + body;
    for (const NotificationButton& button : buttons) line += " [" + button.label + "]";
    log.push_back(line);
    notificationButtons = std::move(buttons);
  }
  void openFile(const std::string& path) override { log.push_back("desktop.openFile " + path); }
  void showInFolder(const std::string& path) override { log.push_back("desktop.showInFolder " + path); }
  void quit() override { log.push_back("desktop.quit"); }

  Log& log;
  std::optional<Size> screen = Size{1600, 1000};
  bool trayAvailable = true;
  bool hotKeyAvailable = true;
  bool busAvailable = true;
  std::optional<bool> networkAtStart = true;
  std::vector<MainMenu> mainMenu;
  FakeWebView* web = nullptr;
  FakeWindow* window = nullptr;
  FakeStatusItem* status = nullptr;
  FakeTasksMenu* tasksMenu = nullptr;  ///< while the window shows one
  FakeLauncherEntry* launcherEntry = nullptr;
  /// The buttons of the last notification sent with buttons.
  std::vector<NotificationButton> notificationButtons;
  std::function<void(Activation)> hotKeyPressed;
  std::function<void(HotKeyOutcome)> hotKeyOutcome;  ///< while the key is held
  std::optional<std::string> hotKeyAccelerator;      ///< the key held, if any
  std::optional<HotKeyOutcome> hotKeyOutcomeAtOnce = HotKeyOutcome::Had;
  bool hotKeyConfigurable = false;
  std::string desktop = "openbox x11";
  DisplayKind display = DisplayKind::X11;
  // Whom each part of the desktop was given to speak to.
  ApplicationDelegate* menuCommands = nullptr;
  WebViewDelegate* webDelegate = nullptr;
  WindowDelegate* windowDelegate = nullptr;
  StatusMenuDelegate* statusMenuDelegate = nullptr;
  TrayHostDelegate* trayHost = nullptr;  ///< while watched
  TasksMenuDelegate* tasksMenuDelegate = nullptr;
  SystemDelegate* systemDelegate = nullptr;  ///< While the controller watches sleep and the network.
};

/// Everything a controller needs, wired together.
struct FakePlatform {
  Log log;
  FakeDesktop desktop{log};
  FakeDialogs dialogs{log};
  FakeMainQueue mainQueue;
  FakeHttpClient http{log};
  FakeLoginItems loginItems{log};
  FakeWorker worker;
  FakeMemory memory;
  FakeZoomStore zoomStore;
  FakeHotKeySettings hotKeySettings{log};
  FakeDesktopKeys desktopKeys{log};

  Ports ports() {
    return Ports{desktop, dialogs, mainQueue, http, loginItems, worker, memory, zoomStore, hotKeySettings, desktopKeys};
  }
};

}  // namespace tidewick::fake
