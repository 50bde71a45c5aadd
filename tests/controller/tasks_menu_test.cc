// The window's Tasks menu as the tray host comes and goes, its moments and entries, and the count on the dock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "tray/launcher_entry.h"
#include "core/tray/menu_lookup.h"
#include "tray/status_menu.h"
#include "tray/tray_host.h"

namespace tidewick {
namespace {

using E = TrayHostEvent;

constexpr const char* kOneDue = R"({"today":"2026-12-16","tasks":[{"id":"n","title":"New","date":"2026-12-16"}]})";
constexpr const char* kNoneDue = R"({"today":"2026-12-16","tasks":[]})";

class TasksMenuTest : public TaskFeedControllerTest {
 protected:
  void report(std::initializer_list<E> events) {
    for (const E event : events) controller->trayHostChanged(event);
  }
  void panelShowsTheItem() { report({E::WatcherAppeared, E::HostRegistered, E::ItemConnected}); }
  fake::FakeTasksMenu* tasksMenu() { return platform.desktop.tasksMenu; }
};

// The desktop's reports reach the controller from both sides: the bus's watcher and the item's own registration.
TEST_F(TasksMenuTest, ListensToTheBusAndTheItem) {
  EXPECT_EQ(platform.desktop.trayHost, controller.get());
  EXPECT_EQ(status().connection, controller.get());
  EXPECT_EQ(tasksMenu(), nullptr) << "put in the window before the desktop said anything";
}

// The menu is in the window while nothing shows the tray item, drawn from the current state; it goes while a
// panel shows the item and comes back, drawn afresh, when the panel goes.
TEST_F(TasksMenuTest, FollowsTheTrayHost) {
  report({E::WatcherVanished, E::ItemDisconnected});
  ASSERT_NE(tasksMenu(), nullptr);
  EXPECT_EQ(platform.desktop.tasksMenuDelegate, controller.get());
  EXPECT_EQ(countInLog("tasks.create"), 1u) << "made once";
  EXPECT_EQ(tasksMenu()->menu, windowTasksMenu(status().menu));

  refreshWith({200, kTwoDueOneFuture});
  EXPECT_EQ(tasksMenu()->menu, windowTasksMenu(status().menu)) << "a published list redraws it";
  EXPECT_NE(entryTitled(tasksMenu()->menu, "1. Urgent  (late)"), nullptr);

  platform.log.clear();
  panelShowsTheItem();
  EXPECT_EQ(tasksMenu(), nullptr);
  EXPECT_EQ(platform.log, (fake::Log{"tasks.remove"}));

  refreshWith({200, kOneDue});
  EXPECT_EQ(tasksMenu(), nullptr) << "a refresh brought it back";
  EXPECT_NE(entryTitled(status().menu, "1. New"), nullptr);

  report({E::WatcherVanished});
  ASSERT_NE(tasksMenu(), nullptr);
  EXPECT_EQ(tasksMenu()->menu, windowTasksMenu(status().menu)) << "drawn with what was published meanwhile";
  report({E::ItemDisconnected});
  EXPECT_EQ(countInLog("tasks.create"), 1u) << "one menu, however many reports say the same";
}

// Without any tray item, the window is the only place for the menu, whatever the bus says.
TEST_F(ControllerTest, WithoutATrayTheMenuIsInTheWindow) {
  platform.desktop.trayAvailable = false;
  launch();
  ASSERT_NE(platform.desktop.tasksMenu, nullptr);
  EXPECT_EQ(countInLog("trayhost.watch"), 0u);
  MenuEntry header;
  header.title = "Today: nothing due 🎉";
  header.enabled = false;
  MenuEntry line;
  line.separator = true;
  MenuEntry refresh;
  refresh.title = "Refresh tasks";
  refresh.action = MenuAction::RefreshNow;
  MenuEntry login;
  login.title = "Open at login";
  login.action = MenuAction::ToggleLogin;
  login.checkable = true;
  EXPECT_EQ(platform.desktop.tasksMenu->menu, (std::vector<MenuEntry>{header, line, refresh, login}));
}

// A panel appearing while the menu is open takes it out of the window only once it closes; when the panel goes, the
// menu comes back drawn with what was published meanwhile. The open-menu rule itself, for both menus, is
// ControllerOpenMenuTest's.
TEST_F(TasksMenuTest, APanelAppearingWhileTheMenuIsOpenTakesItOnceItCloses) {
  report({E::WatcherVanished, E::ItemDisconnected});
  refreshWith({200, kTwoDueOneFuture});
  controller->tasksMenuNeedsUpdate();
  controller->tasksMenuDidOpen();
  refreshWith({200, kOneDue});
  panelShowsTheItem();
  ASSERT_NE(tasksMenu(), nullptr) << "taken away while open";
  controller->tasksMenuDidClose();
  EXPECT_EQ(tasksMenu(), nullptr) << "the panel has it now";
  report({E::WatcherVanished});
  ASSERT_NE(tasksMenu(), nullptr);
  EXPECT_NE(entryTitled(tasksMenu()->menu, "1. New"), nullptr) << "drawn with what was published meanwhile";
}

// Each menu keeps one drawn-menu value (its cases are in that value's table): an unchanged menu is not drawn
// again, and a Tasks menu made afresh is drawn whatever the last one showed.
TEST_F(TasksMenuTest, UnchangedMenusAreNotDrawnAgain) {
  report({E::WatcherVanished, E::ItemDisconnected});
  refreshWith({200, kOneDue});
  platform.log.clear();
  controller->menuNeedsUpdate();
  controller->tasksMenuNeedsUpdate();
  refreshWith({200, kOneDue});
  EXPECT_EQ(countInLog("status.menu"), 0u) << "the tray menu drawn again unchanged";
  EXPECT_EQ(countInLog("tasks.menu"), 0u) << "the Tasks menu drawn again unchanged";

  refreshWith({200, kNoneDue});
  EXPECT_EQ(countInLog("status.menu"), 1u);
  EXPECT_EQ(countInLog("tasks.menu"), 1u);

  panelShowsTheItem();
  report({E::WatcherVanished});
  ASSERT_NE(tasksMenu(), nullptr);
  EXPECT_EQ(tasksMenu()->menu, windowTasksMenu(status().menu)) << "the new Tasks menu left empty";
}

// Each entry runs the action the tray's entry runs, with the task it carried.
TEST_F(TasksMenuTest, EntriesRunTheTrayMenusActions) {
  report({E::WatcherVanished});
  refreshWith({200, kTwoDueOneFuture});
  window().hide();
  const std::vector<MenuEntry> menu = tasksMenu()->menu;
  const MenuEntry* plain = entryTitled(menu, "2. Plain");
  const MenuEntry* refresh = entryFor(menu, MenuAction::RefreshNow);
  const MenuEntry* login = entryFor(menu, MenuAction::ToggleLogin);
  ASSERT_TRUE(plain && refresh && login);
  const MenuEntry* go = entryFor(plain->submenu, MenuAction::GoTask);
  const MenuEntry* done = entryFor(plain->submenu, MenuAction::DoneTask);
  ASSERT_TRUE(go && done);

  struct Row {
    const char* name;
    const MenuEntry* entry;
    std::string expected;  // what the desktop sees first
  };
  const Row rows[] = {
      {"Go shows the window and types into the chat", go, "window.present 0"},
      {"Mark done posts the carried task", done, "http.POST http://127.0.0.1:8731/api/tasks/b"},
      {"Refresh tasks reads the cookies for a refresh", refresh, "web.cookies"},
      {"Open at login registers", login, "login.register"},
  };
  for (const auto& [name, entry, expected] : rows) {
    platform.log.clear();
    controller->tasksMenuItemChosen(entry->action, entry->carriedTask);
    platform.mainQueue.runPending();
    ASSERT_FALSE(platform.log.empty()) << name;
    const auto found = std::find(platform.log.begin(), platform.log.end(), expected);
    EXPECT_NE(found, platform.log.end()) << name;
  }
  EXPECT_EQ(web().scripts.size(), 1u);
  EXPECT_TRUE(entryFor(tasksMenu()->menu, MenuAction::ToggleLogin)->checked) << "the mark follows the toggle";
}

// Docks get the count after a published list only when it changes what they show; the count is there with a
// panel or without one, and a query answers what was last sent.
TEST_F(TasksMenuTest, DockCountFollowsPublishedLists) {
  fake::FakeLauncherEntry* dock = platform.desktop.launcherEntry;
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->answer, (LauncherCount{0, false})) << "before any list";
  EXPECT_TRUE(dock->sent.empty());

  panelShowsTheItem();
  refreshWith({200, kTwoDueOneFuture});
  refreshWith({200, kTwoDueOneFuture});
  report({E::WatcherVanished});
  refreshWith({200, kOneDue});
  refreshWith({500, ""});  // a failed refresh publishes nothing
  refreshWith({200, kNoneDue});
  refreshWith({200, kNoneDue});
  const std::vector<LauncherCount> expected = {{2, true}, {1, true}, {0, false}};
  EXPECT_EQ(dock->sent, expected);
  EXPECT_EQ(dock->answer, (LauncherCount{0, false}));
}

TEST_F(ControllerTest, WithoutABusTheCountGoesNowhere) {
  platform.desktop.busAvailable = false;
  launch();
  web().cookies = {{"session", "s1", "127.0.0.1", false}};
  controller->refreshAfterInFlight();
  platform.http.respond(0, {200, kTwoDueOneFuture});
  platform.worker.runJobs();
  platform.mainQueue.runPending();
  EXPECT_EQ(taskIds(), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(status().title, "✦ 2");
}

}  // namespace
}  // namespace tidewick
