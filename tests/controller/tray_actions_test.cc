// The tray menu's actions: "Go", "Mark done" and "Open at login".
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "tray/status_menu.h"
#include "tray/chat_script.h"
#include "core/tray/menu_lookup.h"

namespace tidewick {
namespace {

using Log = fake::Log;

TEST_F(TaskFeedControllerTest, MarkDonePostsThenRefreshesWhateverTheOutcome) {
  for (const int status : {200, 500, 0, 303}) {
    platform.http.sent.clear();
    platform.log.clear();
    controller->perform(MenuAction::DoneTask, Task{"t/42", "x", "2026-12-16", std::nullopt, std::nullopt});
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
    platform.http.respond(1, {0, ""});  // the refresh ends (within its deadline) before the next round
  }
}

TEST_F(TaskFeedControllerTest, MarkDoneGoesOutWithoutASession) {
  web().cookies.clear();
  controller->doneTask(Task{"42", "x", std::nullopt, std::nullopt, std::nullopt});
  ASSERT_EQ(platform.http.sent.size(), 1u);
  EXPECT_EQ(platform.http.sent[0].request.headers.front(), (std::pair<std::string, std::string>{"Cookie", ""}));
  platform.http.respond(0, {401, ""});
  EXPECT_EQ(platform.http.sent.size(), 1u) << "its refresh sends nothing without a session";
  EXPECT_EQ(countInLog("web.cookies"), 2u) << "but it did start";
}

TEST_F(TaskFeedControllerTest, GoShowsTheWindowBeforeTheScript) {
  window().hide();
  platform.log.clear();
  const std::string title = "Say \"hi\" \\ </script>\nnow";
  controller->perform(MenuAction::GoTask, Task{"1", title, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(platform.log, (Log{"window.present 0", "web.script"}));
  EXPECT_EQ(web().scripts.back(), goTaskScript(title));
}

// The title is the user's: it is typed only into a service page, and off one "Go" does nothing at all.
TEST_F(TaskFeedControllerTest, GoTypesOnlyIntoTheService) {
  struct Row {
    const char* name;
    std::optional<std::string> page;
    bool types;
  };
  const Row rows[] = {
      {"service home", "http://127.0.0.1:8731/", true},
      {"service page with an odd query", "http://127.0.0.1:8731/chat?q=%", true},
      {"sibling of the service domain", "https://chat.tidewick.app/", true},
      {"another loopback name", "http://localhost:8731/", false},
      {"blank page", "about:blank", false},
      {"page whose host is cut short", "http://127.0.0.1;.evil.example/", false},
      {"nothing loaded", std::nullopt, false},
  };
  for (const auto& [name, page, types] : rows) {
    window().hide();
    platform.log.clear();
    web().pageUrl = page;
    controller->goTask(Task{"1", "Plan", std::nullopt, std::nullopt, std::nullopt});
    const Log expected = types ? Log{"window.present 0", "web.script"} : Log{};
    EXPECT_EQ(platform.log, expected) << name;
  }
}

// An id that would aim the request elsewhere sends nothing and reads no cookies.
TEST_F(TaskFeedControllerTest, MarkDoneWithADotSegmentIdDoesNothing) {
  for (const char* id : {"../../signin", "a/../../b", ".", ""}) {
    platform.log.clear();
    controller->doneTask(Task{id, "x", std::nullopt, std::nullopt, std::nullopt});
    EXPECT_TRUE(platform.log.empty()) << id;
  }
  EXPECT_TRUE(platform.http.sent.empty());
}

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
  const MenuEntry kept = *markDone;
  refreshWith({200, R"({"today":"2026-12-16","tasks":[]})"});
  ASSERT_TRUE(kept.carriedTask);
  controller->perform(kept.action, kept.carriedTask);
  EXPECT_EQ(platform.http.sent.back().request.url, "http://127.0.0.1:8731/api/tasks/c");
}

// Open at login: the status is read afresh; a failure shows one alert with the error's text in parentheses.
TEST_F(TaskFeedControllerTest, OpenAtLoginFlipsTheRegistration) {
  auto loginEntry = [&]() -> const MenuEntry& {
    const MenuEntry* found = entryTitled(status().menu, "Open at login");
    if (!found) throw std::runtime_error("no Open at login entry");
    return *found;
  };
  ASSERT_TRUE(loginEntry().checkable);
  EXPECT_FALSE(loginEntry().checked);
  controller->perform(MenuAction::ToggleLogin, std::nullopt);
  EXPECT_EQ(platform.loginItems.current, LoginItemStatus::Enabled);
  EXPECT_TRUE(loginEntry().checked);
  controller->toggleLogin();
  EXPECT_EQ(platform.loginItems.current, LoginItemStatus::NotRegistered);
  EXPECT_FALSE(loginEntry().checked);

  controller->toggleLogin();
  platform.loginItems.failure = "Permission denied";
  platform.log.clear();
  controller->toggleLogin();
  // The entry is as it was, so is the menu: it is not drawn again.
  const Log expected = {"login.unregister",
                        "dialog.failure Couldn't change Open at login | Check that your autostart folder can be "
                        "written, then try again. (Permission denied)"};
  EXPECT_EQ(platform.log, expected);
  EXPECT_TRUE(loginEntry().checked);
}

// A failed toggle shows one alert, worded the same whether registering or unregistering failed: the advice for a
// Linux user, then the error's description in parentheses. A toggle that works shows none.
TEST_F(TaskFeedControllerTest, OpenAtLoginFailureAlertAdvisesOnTheAutostartFolder) {
  struct Row {
    const char* name;
    LoginItemStatus before;
    std::optional<std::string> failure;
    std::vector<std::string> alerts;
  };
  const Row rows[] = {
      {"register failed",
       LoginItemStatus::NotRegistered,
       "Read-only file system",
       {"dialog.failure Couldn't change Open at login | Check that your autostart folder can be written, then try "
        "again. (Read-only file system)"}},
      {"unregister failed",
       LoginItemStatus::Enabled,
       "Permission denied",
       {"dialog.failure Couldn't change Open at login | Check that your autostart folder can be written, then try "
        "again. (Permission denied)"}},
      {"registered", LoginItemStatus::NotRegistered, std::nullopt, {}},
      {"unregistered", LoginItemStatus::Enabled, std::nullopt, {}},
  };
  for (const auto& [name, before, failure, alerts] : rows) {
    platform.loginItems.current = before;
    platform.loginItems.failure = failure;
    platform.log.clear();
    controller->toggleLogin();
    std::vector<std::string> shown;
    for (const std::string& entry : platform.log) {
      if (entry.starts_with("dialog.")) shown.push_back(entry);
    }
    EXPECT_EQ(shown, alerts) << name;
  }
}

// A panel showing the menu keeps showing what it read: a refresh meanwhile changes the label only, and the menu
// is drawn anew once it closes. Every entry still acts on the task it carried.
TEST_F(TaskFeedControllerTest, AnOpenMenuIsNotChangedUnderTheUser) {
  refreshWith({200, kTwoDueOneFuture});
  controller->menuNeedsUpdate();
  controller->menuDidOpen();
  const std::vector<MenuEntry> shown = status().menu;
  const MenuEntry* urgent = entryTitled(shown, "1. Urgent  (late)");
  ASSERT_NE(urgent, nullptr);

  platform.log.clear();
  refreshWith({200, R"({"today":"2026-12-16","tasks":[{"id":"n","title":"New","date":"2026-12-16"}]})"});
  EXPECT_EQ(countInLog("status.menu"), 0u) << "redrawn while open";
  EXPECT_EQ(status().menu, shown);
  EXPECT_EQ(status().title, statusTitle(1).text) << "the label follows at once";

  const MenuEntry& done = urgent->submenu.at(1);
  ASSERT_EQ(done.title, "Mark done");
  platform.http.sent.clear();
  controller->menuItemChosen(done.action, done.carriedTask);
  EXPECT_TRUE(platform.http.sent.empty()) << "ran inside the menu's signal";
  platform.mainQueue.runPending();
  ASSERT_FALSE(platform.http.sent.empty());
  EXPECT_EQ(platform.http.sent[0].request.url, "http://127.0.0.1:8731/api/tasks/c") << "the task the entry carried";

  controller->menuDidClose();
  EXPECT_NE(entryTitled(status().menu, "1. New"), nullptr) << "the change is drawn once the menu closes";
  platform.log.clear();
  controller->menuDidOpen();
  controller->menuDidClose();
  EXPECT_EQ(countInLog("status.menu"), 0u) << "nothing changed, nothing redrawn";
}

TEST_F(TaskFeedControllerTest, AnnouncedOpeningDrawsTheStateOfThatMoment) {
  refreshWith({200, kTwoDueOneFuture});
  controller->menuDidOpen();  // a panel that never says the menu closed
  refreshWith({200, R"({"today":"2026-12-16","tasks":[]})"});
  EXPECT_NE(entryTitled(status().menu, "1. Urgent  (late)"), nullptr);
  controller->menuNeedsUpdate();  // its next opening
  EXPECT_EQ(entryTitled(status().menu, "1. Urgent  (late)"), nullptr);
  EXPECT_NE(entryTitled(status().menu, "Today: nothing due 🎉"), nullptr);
}

// Whatever the outcome, the check mark ends up showing the autostart entry as it really is, also when the toggle
// happens with the menu open.
TEST_F(TaskFeedControllerTest, OpenAtLoginMarkShowsTheRealStateAfterEveryToggle) {
  struct Row {
    const char* name;
    LoginItemStatus before;
    std::optional<std::string> failure;
    bool menuOpen;
    bool checked;
  };
  const Row rows[] = {
      {"registered", LoginItemStatus::NotRegistered, std::nullopt, false, true},
      {"register failed", LoginItemStatus::NotRegistered, "Read-only file system", false, false},
      {"unregistered", LoginItemStatus::Enabled, std::nullopt, false, false},
      {"unregister failed", LoginItemStatus::Enabled, "Permission denied", false, true},
      {"register failed, menu open", LoginItemStatus::NotRegistered, "Read-only file system", true, false},
      {"registered, menu open", LoginItemStatus::NotRegistered, std::nullopt, true, true},
  };
  for (const auto& [name, before, failure, menuOpen, checked] : rows) {
    platform.loginItems.current = before;
    platform.loginItems.failure = failure;
    controller->menuNeedsUpdate();
    if (menuOpen) controller->menuDidOpen();
    controller->menuItemChosen(MenuAction::ToggleLogin, std::nullopt);
    platform.mainQueue.runPending();
    if (menuOpen) controller->menuDidClose();
    const MenuEntry* login = entryTitled(status().menu, "Open at login");
    ASSERT_NE(login, nullptr) << name;
    EXPECT_EQ(login->checked, checked) << name;
    EXPECT_EQ(platform.loginItems.current == LoginItemStatus::Enabled, checked) << name << ": the real state";
  }
}

}  // namespace
}  // namespace tidewick
