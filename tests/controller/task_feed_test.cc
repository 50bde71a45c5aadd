/*
 * Checks the controller's task refresh and the tray commands against fakes of the platform. A
 * refresh reads the web view's cookies, sends a GET if there is a session for the service, and
 * publishes a good answer as list, day, tray title and menu in a job on the main loop. The fakes
 * hold things back: respond() answers the request at an index of platform.http.sent and
 * runPending() runs the posted job, so a test can look at the state between the two. Indexes count
 * from the last clear of sent, and platform.log shows the order of calls.
 */
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "menubar/chat_script.h"

namespace tidewick {
namespace {

using Log = fake::Log;

// On 2026-12-16 "a" is still to come and is left out. "c" is a day late and marked "must", and it
// comes before "b" though the document lists it last: the result is c, b.
constexpr const char* kTwoDueOneFuture = R"({"today":"2026-12-16","tasks":[
  {"id":"a","title":"Later","date":"2026-12-20"},
  {"id":"b","title":"Plain","date":"2026-12-16"},
  {"id":"c","title":"Urgent","date":"2026-12-15","priority":"must"}]})";

class TaskFeedControllerTest : public ControllerTest {
 protected:
  void SetUp() override {
    launch();
    platform.http.sent.clear();
    web().cookies = {{"session", "s1", "127.0.0.1", false}, {"other", "x", "example.com", false}};
  }
  // Starts a refresh and answers its request.
  void refreshWith(HttpResponse response) {
    // Requests pile up in sent, so the index is taken before the refresh adds its own.
    const std::size_t index = platform.http.sent.size();
    controller->refreshNow();
    ASSERT_EQ(platform.http.sent.size(), index + 1);
    platform.http.respond(index, std::move(response));
    platform.mainQueue.runPending();
  }
  std::vector<std::string> taskIds() const {
    std::vector<std::string> ids;
    for (const Task& task : controller->currentTasks()) ids.push_back(task.id);
    return ids;
  }
};

TEST_F(TaskFeedControllerTest, RequestCarriesTheServiceCookiesOnly) {
  controller->refreshNow();
  ASSERT_EQ(platform.http.sent.size(), 1u);
  const HttpRequest& request = platform.http.sent[0].request;
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.url, "http://127.0.0.1:8731/api/tasks");
  EXPECT_EQ(request.headers, (std::vector<std::pair<std::string, std::string>>{{"Cookie", "session=s1"}}));
  EXPECT_EQ(request.timeoutSeconds, 60);
}

TEST_F(TaskFeedControllerTest, NoSessionNoRequest) {
  web().cookies = {{"other", "x", "example.com", false}};
  for (int i = 0; i < 3; ++i) controller->refreshNow();
  controller->didFinishNavigation();
  // 180000 is one period of the refresh timer, so the tick is shown to send nothing either, like
  // the direct calls and the finished load.
  platform.mainQueue.advance(180000);
  EXPECT_TRUE(platform.http.sent.empty());
}

TEST_F(TaskFeedControllerTest, SuccessPublishesOnTheMainLoopInOneStep) {
  controller->refreshNow();
  platform.http.respond(0, {200, kTwoDueOneFuture});
  EXPECT_TRUE(controller->currentTasks().empty()) << "nothing changes before the main loop runs the job";
  EXPECT_EQ(status().title, "✦");
  platform.mainQueue.runPending();
  EXPECT_EQ(taskIds(), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(controller->currentToday(), "2026-12-16");
  EXPECT_EQ(status().title, "✦ 2");
  ASSERT_GE(status().menu.size(), 3u) << "the tray menu follows the new list";
  EXPECT_EQ(status().menu[0].title, "Today: 2 tasks");
  EXPECT_EQ(status().menu[1].title, "1. Urgent  (late)");
}

TEST_F(TaskFeedControllerTest, FailuresKeepThePublishedState) {
  refreshWith({200, kTwoDueOneFuture});
  const std::vector<Task> before = controller->currentTasks();
  struct Row {
    const char* name;
    HttpResponse response;
  };
  // The 500 and 201 rows carry a good document, so the status alone must turn them away. The last
  // row has status 200 but a number as id, so there the decoding must fail. Status 0 stands for a
  // request that got no answer.
  const Row rows[] = {
      {"transport error", {0, ""}},
      {"server error", {500, kTwoDueOneFuture}},
      {"not authorised", {401, "{}"}},
      {"created is not 200", {201, kTwoDueOneFuture}},
      {"empty body", {200, ""}},
      {"bad document", {200, R"({"today":"2026-12-16","tasks":[{"id":42,"title":"x"}]})"}},
  };
  for (const auto& [name, response] : rows) {
    refreshWith(response);
    EXPECT_EQ(controller->currentTasks(), before) << name;
    EXPECT_EQ(controller->currentToday(), "2026-12-16") << name;
    EXPECT_EQ(status().title, "✦ 2") << name;
  }
}

TEST_F(TaskFeedControllerTest, EmptyListIsASuccess) {
  refreshWith({200, kTwoDueOneFuture});
  refreshWith({200, R"({"today":"2026-12-17","tasks":[]})"});
  EXPECT_TRUE(controller->currentTasks().empty());
  EXPECT_EQ(controller->currentToday(), "2026-12-17");
  EXPECT_EQ(status().title, "✦");
  EXPECT_EQ(status().menu[0].title, "Today: nothing due 🎉");
}

TEST_F(TaskFeedControllerTest, OverlappingRefreshesLastPublicationWins) {
  controller->refreshNow();
  controller->refreshNow();
  ASSERT_EQ(platform.http.sent.size(), 2u) << "each refresh sends its own request";
  // The second request is answered first. The jobs run in the order the answers came, so request 0
  // publishes last and its c, b replaces "new", though it was asked earlier.
  platform.http.respond(1, {200, R"({"today":"2026-12-16","tasks":[{"id":"new","title":"N","date":"2026-12-16"}]})"});
  platform.http.respond(0, {200, kTwoDueOneFuture});
  platform.mainQueue.runPending();
  EXPECT_EQ(taskIds(), (std::vector<std::string>{"c", "b"})) << "the answer published last counts";
}

TEST_F(TaskFeedControllerTest, MarkDonePostsThenRefreshesWhateverTheOutcome) {
  for (const int status : {200, 500, 0}) {
    platform.http.sent.clear();
    platform.log.clear();
    controller->perform(MenuAction::DoneTask, Task{"t/42", "x", "2026-12-16", std::nullopt, std::nullopt});
    ASSERT_EQ(platform.http.sent.size(), 1u) << status;
    const HttpRequest& post = platform.http.sent[0].request;
    EXPECT_EQ(post.method, "POST") << status;
    EXPECT_EQ(post.url, "http://127.0.0.1:8731/api/tasks/t/42") << status;
    EXPECT_EQ(post.body, R"({"kind":"status","value":"Done"})") << status;
    // Runs the main loop with the POST still open: a refresh queued together with it would be sent
    // here.
    platform.mainQueue.runPending();
    EXPECT_EQ(platform.http.sent.size(), 1u) << "no refresh before the answer; " << status;
    platform.http.respond(0, {status, ""});
    EXPECT_EQ(platform.http.sent.size(), 1u) << "the refresh waits for the main loop; " << status;
    platform.mainQueue.runPending();
    ASSERT_EQ(platform.http.sent.size(), 2u) << status;
    EXPECT_EQ(platform.http.sent[1].request.method, "GET") << status;
  }
}

TEST_F(TaskFeedControllerTest, MarkDoneGoesOutWithoutASession) {
  web().cookies.clear();
  controller->doneTask(Task{"42", "x", std::nullopt, std::nullopt, std::nullopt});
  ASSERT_EQ(platform.http.sent.size(), 1u);
  EXPECT_EQ(platform.http.sent[0].request.headers.front(), (std::pair<std::string, std::string>{"Cookie", ""}));
  platform.http.respond(0, {401, ""});
  platform.mainQueue.runPending();
  EXPECT_EQ(platform.http.sent.size(), 1u) << "its refresh sends nothing without a session";
  // One query is for the POST's header, the other for the refresh that found no session.
  EXPECT_EQ(countInLog("web.cookies"), 2u) << "but it did start";
}

TEST_F(TaskFeedControllerTest, GoShowsTheWindowBeforeTheScript) {
  window().hide();
  platform.log.clear();
  // The title has characters that could end a string or a script. The expected script comes from
  // goTaskScript itself, so the check is that the title reaches it unchanged.
  const std::string title = "Say \"hi\" \\ </script>\nnow";
  controller->perform(MenuAction::GoTask, Task{"1", title, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(platform.log, (Log{"window.present 0", "web.script"}));
  EXPECT_EQ(web().scripts.back(), goTaskScript(title));
}

TEST_F(TaskFeedControllerTest, EntriesWithoutATaskDoNothing) {
  // Marking done makes a cookie query that is logged, so an empty log also means no POST was
  // started.
  platform.log.clear();
  controller->perform(MenuAction::GoTask, std::nullopt);
  controller->perform(MenuAction::DoneTask, std::nullopt);
  EXPECT_TRUE(platform.log.empty());
}

TEST_F(TaskFeedControllerTest, MenuEntriesCarryTheTasksOfTheirMoment) {
  refreshWith({200, kTwoDueOneFuture});
  // A copy, as the next refresh replaces the menu. It plays an entry still open when "c" has left
  // the list; choosing it must still post to "c".
  const MenuEntry firstEntry = status().menu[1];
  refreshWith({200, R"({"today":"2026-12-16","tasks":[]})"});
  ASSERT_EQ(firstEntry.submenu.size(), 2u);
  ASSERT_TRUE(firstEntry.submenu[1].carriedTask);
  controller->perform(firstEntry.submenu[1].action, firstEntry.submenu[1].carriedTask);
  EXPECT_EQ(platform.http.sent.back().request.url, "http://127.0.0.1:8731/api/tasks/c");
}

// Open at login: the status is read afresh; a failure shows one alert with the error's text in parentheses.
TEST_F(TaskFeedControllerTest, OpenAtLoginFlipsTheRegistration) {
  // Looks the entry up afresh on each call, since a toggle sets the menu anew and a kept reference
  // could dangle.
  auto loginEntry = [&]() -> const MenuEntry& { return status().menu[status().menu.size() - 3]; };
  ASSERT_EQ(loginEntry().title, "Open at login");
  EXPECT_FALSE(loginEntry().checked);
  controller->perform(MenuAction::ToggleLogin, std::nullopt);
  EXPECT_EQ(platform.loginItems.current, LoginItemStatus::Enabled);
  EXPECT_TRUE(loginEntry().checked);
  controller->toggleLogin();
  EXPECT_EQ(platform.loginItems.current, LoginItemStatus::NotRegistered);
  EXPECT_FALSE(loginEntry().checked);

  // Neither state counts as registered, so a toggle registers; of the states used here only
  // Enabled leads to unregistering.
  for (const LoginItemStatus other : {LoginItemStatus::RequiresApproval, LoginItemStatus::NotFound}) {
    platform.loginItems.current = other;
    platform.log.clear();
    controller->toggleLogin();
    EXPECT_EQ(platform.log.front(), "login.register") << int(other);
  }

  // The round before left the item Enabled, so this toggle tries to unregister. The menu is set
  // again even after the failure.
  platform.loginItems.failure = "Permission denied";
  platform.log.clear();
  controller->toggleLogin();
  const Log expected = {"login.unregister",
                        "dialog.failure Couldn't change Open at login | Move Tidewick into Applications first, "
                        "then try again. (Permission denied)",
                        "status.menu"};
  EXPECT_EQ(platform.log, expected);
}

TEST_F(TaskFeedControllerTest, SecureCookiesStayOffPlainHttp) {
  // Differs from the session cookie of SetUp only in the last field, the secure flag. The
  // service's URL is plain HTTP, so the cookie is left out and the refresh ends as if there were
  // no session.
  web().cookies = {{"session", "s1", "127.0.0.1", true}};
  controller->refreshNow();
  EXPECT_TRUE(platform.http.sent.empty());
}

}  // namespace
}  // namespace tidewick
