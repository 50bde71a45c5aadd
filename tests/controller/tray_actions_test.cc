// The tray menu's actions: "Go", "Mark done" and "Open at login".
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "tray/tray_host.h"
#include "tray/status_menu.h"
#include "core/tray/menu_lookup.h"

namespace tidewick {
namespace {

using Log = fake::Log;

TEST(ControllerMarkDoneTest, PostsThenRefreshesWhateverTheOutcome) {
  for (const int status : {200, 500, 0, 303}) {
    SignedInController run;
    fake::FakePlatform& platform = run.platform;
    run.controller->perform(MenuAction::DoneTask, Task{"t/42", "x", "2026-12-16", std::nullopt, std::nullopt});
    ASSERT_EQ(platform.http.sent.size(), 1u) << status;
    const HttpRequest& post = platform.http.sent[0].request;
    EXPECT_EQ(post.method, "POST") << status;
    EXPECT_EQ(post.url, "http://127.0.0.1:8731/api/tasks/t/42") << status;
    EXPECT_EQ(post.body, R"({"kind":"status","value":"Done"})") << status;
    platform.mainQueue.runPending();
    EXPECT_EQ(platform.http.sent.size(), 1u) << "no refresh before the answer; " << status;
    platform.http.respond(0, {status, ""});
    ASSERT_EQ(platform.http.sent.size(), 2u) << "the answer, on the main loop, starts the refresh; " << status;
    EXPECT_EQ(platform.http.sent[1].request.method, "GET") << status;
  }
}

// The two requests treat a missing session differently: the post goes out with an empty Cookie
// header, while the refresh that follows reads the cookies and stops there.
TEST_F(TaskFeedControllerTest, MarkDoneGoesOutWithoutASession) {
  web().cookies.clear();
  controller->doneTask(Task{"42", "x", std::nullopt, std::nullopt, std::nullopt});
  ASSERT_EQ(platform.http.sent.size(), 1u);
  EXPECT_EQ(platform.http.sent[0].request.headers.front(), (std::pair<std::string, std::string>{"Cookie", ""}));
  platform.http.respond(0, {401, ""});
  EXPECT_EQ(platform.http.sent.size(), 1u) << "its refresh sends nothing without a session";
  // The stopped refresh leaves no request to look for, so its reading of the cookies is the only
  // trace that it began. The post accounts for the other reading.
  EXPECT_EQ(countInLog("web.cookies"), 2u) << "but it did start";
}

TEST_F(TaskFeedControllerTest, GoShowsTheWindowBeforeTheScript) {
  window().hide();
  platform.log.clear();
  controller->perform(MenuAction::GoTask, Task{"1", "Say \"hi\" </script>", std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(platform.log, (Log{"window.present 0", "web.script"}));
  // The title's escaping is the chat script's table (ChatScriptTest); here the script is the one for this title.
  const std::string expected =
      "(function(){ if (!location.hash.startsWith('#chat')) location.hash = '#chat';\n"
      "  setTimeout(function(){ var i = document.querySelector('#chat-input'); if (!i) return;\n"
      "    i.value = \"Let's start this task now: \\\"Say \\\"hi\\\" <\\/script>\\\". Walk me through it step by step "
      "and do whatever you can for me.\"; document.querySelector('#chat-form').requestSubmit(); }, 600); })();";
  EXPECT_EQ(web().scripts.back(), expected);
}

// The token the panel handed for the menu goes with the window's coming forward, from "Open Tidewick" and "Go";
// the window's own Tasks menu hands none (the toolkit knows its click).
TEST_F(TaskFeedControllerTest, TrayEntriesBringTheWindowForwardWithThePanelsToken) {
  const Task task{"1", "Plan", std::nullopt, std::nullopt, std::nullopt};
  struct Row {
    const char* name;
    MenuAction action;
    std::optional<Task> task;
    Activation by;
    Log expected;
  };
  const Row rows[] = {
      {"Open Tidewick", MenuAction::Show, std::nullopt, {0, "kwin-2"}, {"window.present 0 token=kwin-2"}},
      {"Go", MenuAction::GoTask, task, {0, "kwin-5"}, {"window.present 0 token=kwin-5", "web.script"}},
      {"no token handed", MenuAction::Show, std::nullopt, {}, {"window.present 0"}},
  };
  for (const Row& row : rows) {
    window().hide();
    platform.log.clear();
    controller->menuItemChosen(row.action, row.task, row.by);
    platform.mainQueue.runPending();
    EXPECT_EQ(platform.log, row.expected) << row.name;
  }
  window().hide();
  platform.log.clear();
  controller->tasksMenuItemChosen(MenuAction::Show, std::nullopt);
  platform.mainQueue.runPending();
  EXPECT_EQ(platform.log, (Log{"window.present 0"})) << "the window's Tasks menu";
}

// The title is the user's: it is typed only into a service page, and off one "Go" does nothing at all. What is a
// service page is the rule's table (ServicePageTest); here the page on top at the moment counts.
TEST(ControllerGoTest, GoTypesOnlyIntoTheService) {
  struct Row {
    const char* name;
    std::optional<std::string> page;
    bool types;
  };
  const Row rows[] = {
      {"service home", "http://127.0.0.1:8731/", true},
      {"another loopback name", "http://localhost:8731/", false},
      {"nothing loaded", std::nullopt, false},
  };
  for (const auto& [name, page, types] : rows) {
    SignedInController run;
    fake::FakePlatform& platform = run.platform;
    run.window().hide();
    platform.log.clear();
    run.web().pageUrl = page;
    run.controller->goTask(Task{"1", "Plan", std::nullopt, std::nullopt, std::nullopt});
    const Log expected = types ? Log{"window.present 0", "web.script"} : Log{};
    EXPECT_EQ(platform.log, expected) << name;
  }
}

// An id that would aim the request elsewhere sends nothing and reads no cookies. Which ids make no request is the
// request rule's table (MarkDoneTest).
TEST_F(TaskFeedControllerTest, MarkDoneWithADotSegmentIdDoesNothing) {
  controller->doneTask(Task{"../../signin", "x", std::nullopt, std::nullopt, std::nullopt});
  EXPECT_TRUE(platform.log.empty());
  EXPECT_TRUE(platform.http.sent.empty());
}

// The action's task is optional because entries such as the login toggle have none. For these two
// actions a missing task ends the call before the window, the cookies or the network are touched.
TEST_F(TaskFeedControllerTest, EntriesWithoutATaskDoNothing) {
  platform.log.clear();
  controller->perform(MenuAction::GoTask, std::nullopt);
  controller->perform(MenuAction::DoneTask, std::nullopt);
  EXPECT_TRUE(platform.log.empty());
}

TEST_F(TaskFeedControllerTest, MenuEntriesCarryTheTasksOfTheirMoment) {
  refreshWith({200, kTwoDueOneFuture});
  const MenuEntry* urgent = entryTitled(status().menu, "1. Urgent  (late)");
  ASSERT_NE(urgent, nullptr);
  const MenuEntry* markDone = entryFor(urgent->submenu, MenuAction::DoneTask);
  ASSERT_NE(markDone, nullptr);
  // The entry is copied because the next refresh draws a new menu, and markDone points into the
  // old one. The copy still holds task c after the list has become empty, and the post goes to c.
  const MenuEntry kept = *markDone;
  refreshWith({200, R"({"today":"2026-12-16","tasks":[]})"});
  ASSERT_TRUE(kept.carriedTask);
  controller->perform(kept.action, kept.carriedTask);
  EXPECT_EQ(platform.http.sent.back().request.url, "http://127.0.0.1:8731/api/tasks/c");
}

// Open at login, chosen in the tray menu: the registration flips from its real state, read afresh; a failure shows
// one alert, worded the same whether registering or unregistering failed (the advice for a Linux user, then the
// error's description in parentheses); a toggle that works shows none. Whatever the outcome, the check mark ends up
// showing the autostart entry as it really is, drawn at once, or when the menu closes if it was open; after a
// failure the entry is as it was, and so is the menu, which is not drawn again.
TEST(ControllerOpenAtLoginTest, FlipsTheRegistrationAndTheMarkShowsTheRealState) {
  const std::string advice =
      "dialog.failure Couldn't change Open at login | Check that your autostart folder can be "
      "written, then try again. (";
  struct Row {
    const char* name;
    LoginItemStatus before;
    std::optional<std::string> failure;
    bool menuOpen;
    Log toggled;  ///< what the desktop is asked, from the choice until the menu has closed
    bool checked;
  };
  const Row rows[] = {
      {"registered", LoginItemStatus::NotRegistered, std::nullopt, false, {"login.register", "status.menu"}, true},
      {"unregistered", LoginItemStatus::Enabled, std::nullopt, false, {"login.unregister", "status.menu"}, false},
      {"register failed",
       LoginItemStatus::NotRegistered,
       "Read-only file system",
       false,
       {"login.register", advice + "Read-only file system)"},
       false},
      {"unregister failed",
       LoginItemStatus::Enabled,
       "Permission denied",
       false,
       {"login.unregister", advice + "Permission denied)"},
       true},
      {"registered, menu open",
       LoginItemStatus::NotRegistered,
       std::nullopt,
       true,
       {"login.register", "closed", "status.menu"},
       true},
      {"register failed, menu open",
       LoginItemStatus::NotRegistered,
       "Read-only file system",
       true,
       {"login.register", advice + "Read-only file system)", "closed"},
       false},
  };
  for (const auto& [name, before, failure, menuOpen, toggled, checked] : rows) {
    SignedInController run;
    fake::FakePlatform& platform = run.platform;
    platform.loginItems.current = before;
    platform.loginItems.failure = failure;
    run.controller->menuNeedsUpdate();
    const MenuEntry* drawn = entryTitled(run.status().menu, "Open at login");
    ASSERT_NE(drawn, nullptr) << name;
    EXPECT_EQ(drawn->checked, before == LoginItemStatus::Enabled) << name << ": the opening shows the state read then";
    if (menuOpen) run.controller->menuDidOpen();
    platform.log.clear();
    run.controller->menuItemChosen(MenuAction::ToggleLogin, std::nullopt, {});
    platform.mainQueue.runPending();
    if (menuOpen) {
      platform.log.push_back("closed");
      run.controller->menuDidClose();
    }
    EXPECT_EQ(platform.log, toggled) << name;
    const MenuEntry* login = entryTitled(run.status().menu, "Open at login");
    ASSERT_NE(login, nullptr) << name;
    EXPECT_TRUE(login->checkable) << name;
    EXPECT_EQ(login->checked, checked) << name;
    EXPECT_EQ(platform.loginItems.current == LoginItemStatus::Enabled, checked) << name << ": the real state";
  }
}

// The two menus that show the tasks, the tray's and the window's Tasks menu, follow one rule: a menu the user has
// open keeps its entries and the tasks they carry (a refresh meanwhile changes the tray's label only); what changed
// meanwhile is drawn when it closes; an opening the desktop announces draws the state of that moment, also when the
// last opening never said it closed. Entries act on a later pass of the main loop, with the task they carried.
TEST(ControllerOpenMenuTest, AnOpenMenuIsNotChangedUnderTheUser) {
  using E = TrayHostEvent;
  struct Row {
    const char* name;
    void (*place)(AppDelegate&);  ///< puts the menu where the user can open it
    const std::vector<MenuEntry>& (*drawn)(fake::FakePlatform&);
    const char* drawnInLog;
    void (*needsUpdate)(AppDelegate&);
    void (*didOpen)(AppDelegate&);
    void (*didClose)(AppDelegate&);
    void (*choose)(AppDelegate&, MenuAction, std::optional<Task>);
  };
  const Row rows[] = {
      {"the tray menu", [](AppDelegate&) {},
       [](fake::FakePlatform& p) -> const std::vector<MenuEntry>& { return p.desktop.status->menu; }, "status.menu",
       [](AppDelegate& c) { c.menuNeedsUpdate(); }, [](AppDelegate& c) { c.menuDidOpen(); },
       [](AppDelegate& c) { c.menuDidClose(); },
       [](AppDelegate& c, MenuAction action, std::optional<Task> task) {
         c.menuItemChosen(action, std::move(task), {});
       }},
      {"the window's Tasks menu",
       [](AppDelegate& c) {
         c.trayHostChanged(E::WatcherVanished);
         c.trayHostChanged(E::ItemDisconnected);
       },
       [](fake::FakePlatform& p) -> const std::vector<MenuEntry>& { return p.desktop.tasksMenu->menu; }, "tasks.menu",
       [](AppDelegate& c) { c.tasksMenuNeedsUpdate(); }, [](AppDelegate& c) { c.tasksMenuDidOpen(); },
       [](AppDelegate& c) { c.tasksMenuDidClose(); },
       [](AppDelegate& c, MenuAction action, std::optional<Task> task) {
         c.tasksMenuItemChosen(action, std::move(task));
       }},
  };
  const char* oneDue = R"({"today":"2026-12-16","tasks":[{"id":"n","title":"New","date":"2026-12-16"}]})";
  const char* noneDue = R"({"today":"2026-12-16","tasks":[]})";
  for (const auto& [name, place, drawn, drawnInLog, needsUpdate, didOpen, didClose, choose] : rows) {
    SignedInController run;
    fake::FakePlatform& platform = run.platform;
    AppDelegate& controller = *run.controller;
    place(controller);
    run.refreshWith({200, kTwoDueOneFuture});
    needsUpdate(controller);
    didOpen(controller);
    const std::vector<MenuEntry> shown = drawn(platform);
    const MenuEntry* urgent = entryTitled(shown, "1. Urgent  (late)");
    ASSERT_NE(urgent, nullptr) << name;

    platform.log.clear();
    run.refreshWith({200, oneDue});
    EXPECT_EQ(run.countInLog(drawnInLog), 0u) << name << ": redrawn while open";
    EXPECT_EQ(drawn(platform), shown) << name;
    EXPECT_EQ(run.status().title, "✦ 1") << name << ": the label follows at once";

    const MenuEntry* done = entryFor(urgent->submenu, MenuAction::DoneTask);
    ASSERT_NE(done, nullptr) << name;
    platform.http.sent.clear();
    choose(controller, done->action, done->carriedTask);
    EXPECT_TRUE(platform.http.sent.empty()) << name << ": ran inside the menu's signal";
    platform.mainQueue.runPending();
    ASSERT_EQ(platform.http.sent.size(), 1u) << name;
    EXPECT_EQ(platform.http.sent[0].request.url, "http://127.0.0.1:8731/api/tasks/c")
        << name << ": the task the entry carried";
    platform.http.respond(0, {200, ""});
    platform.http.respond(1, {0, ""});  // the refresh that follows "Mark done"

    platform.log.clear();
    didClose(controller);
    EXPECT_EQ(platform.log, (Log{drawnInLog})) << name << ": the change is drawn once the menu closes";
    EXPECT_NE(entryTitled(drawn(platform), "1. New"), nullptr) << name;
    platform.log.clear();
    didOpen(controller);
    didClose(controller);
    EXPECT_TRUE(platform.log.empty()) << name << ": nothing changed, nothing redrawn";

    didOpen(controller);  // a panel that never says the menu closed
    run.refreshWith({200, noneDue});
    platform.loginItems.current = LoginItemStatus::Enabled;  // changed outside the program
    EXPECT_NE(entryTitled(drawn(platform), "1. New"), nullptr) << name;
    needsUpdate(controller);  // its next opening
    EXPECT_EQ(entryTitled(drawn(platform), "1. New"), nullptr) << name;
    EXPECT_NE(entryTitled(drawn(platform), "Today: nothing due 🎉"), nullptr) << name;
    const MenuEntry* login = entryTitled(drawn(platform), "Open at login");
    ASSERT_NE(login, nullptr) << name;
    EXPECT_TRUE(login->checked) << name << ": an opening draws the state of its moment";
  }
}

}  // namespace
}  // namespace tidewick
