// The task refresh: the request, publication and failures.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "tasks/task_decoder.h"
#include "tasks/task_feed.h"
#include "core/tray/menu_lookup.h"

namespace tidewick {
namespace {

using Log = fake::Log;

TEST_F(TaskFeedControllerTest, RequestCarriesTheServiceCookiesOnly) {
  controller->refreshAfterInFlight();
  ASSERT_EQ(platform.http.sent.size(), 1u);
  const HttpRequest& request = platform.http.sent[0].request;
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.url, "http://127.0.0.1:8731/api/tasks");
  EXPECT_EQ(request.headers, (std::vector<std::pair<std::string, std::string>>{{"Cookie", "session=s1"}}));
  EXPECT_EQ(request.timeoutSeconds, 60);
  EXPECT_EQ(request.maxBodyBytes, kTaskListMaxBodyBytes);
}

TEST_F(TaskFeedControllerTest, NoSessionNoRequest) {
  web().cookies = {{"other", "x", "example.com", false}};
  for (int i = 0; i < 3; ++i) controller->refreshAfterInFlight();
  controller->didFinishNavigation();
  platform.mainQueue.advance(180000);
  EXPECT_TRUE(platform.http.sent.empty());
}

TEST_F(TaskFeedControllerTest, SuccessDecodesOnTheWorkerAndPublishesOnTheMainLoopInOneStep) {
  controller->refreshAfterInFlight();
  platform.http.respond(0, {200, kTwoDueOneFuture});
  EXPECT_EQ(platform.worker.queued.size(), 1u) << "the answer goes to the worker";
  EXPECT_TRUE(platform.mainQueue.posted.empty()) << "the main loop does not decode";
  platform.worker.runJobs();
  EXPECT_FALSE(controller->publishedTasks().has_value()) << "the worker does not publish itself";
  EXPECT_EQ(status().title, "✦");
  EXPECT_EQ(status().badges, std::vector<std::string>{""}) << "launch draws the plain icon; the worker draws nothing";
  ASSERT_EQ(platform.mainQueue.posted.size(), 1u);
  platform.mainQueue.runPending();
  EXPECT_EQ(taskIds(), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(publishedToday(), "2026-12-16");
  EXPECT_EQ(status().title, "✦ 2");
  EXPECT_EQ(status().badges, (std::vector<std::string>{"", "2"})) << "the icon's badge follows the count";
  ASSERT_GE(status().menu.size(), 3u) << "the tray menu follows the new list";
  EXPECT_NE(entryTitled(status().menu, "Today: 2 tasks"), nullptr);
  EXPECT_NE(entryTitled(status().menu, "1. Urgent  (late)"), nullptr);
}

// Which answers publish nothing is the task feed's table (TaskFeedTest); whichever it is, the published state stays.
TEST_F(TaskFeedControllerTest, FailuresKeepThePublishedState) {
  refreshWith({200, kTwoDueOneFuture});
  const std::optional<TaskFeed> before = controller->publishedTasks();
  struct Row {
    const char* name;
    HttpResponse response;
  };
  const Row rows[] = {
      {"transport error", {0, ""}},
      {"bad document", {200, R"({"today":"2026-12-16","tasks":[{"id":42,"title":"x"}]})"}},
  };
  for (const auto& [name, response] : rows) {
    refreshWith(response);
    EXPECT_EQ(controller->publishedTasks(), before) << name;
    EXPECT_EQ(publishedToday(), "2026-12-16") << name;
    EXPECT_EQ(status().title, "✦ 2") << name;
    EXPECT_EQ(status().badges.back(), "2") << name;
  }
}

TEST_F(TaskFeedControllerTest, EmptyListIsASuccess) {
  refreshWith({200, kTwoDueOneFuture});
  refreshWith({200, R"({"today":"2026-12-17","tasks":[]})"});
  EXPECT_TRUE(taskIds().empty());
  EXPECT_EQ(publishedToday(), "2026-12-17");
  EXPECT_EQ(status().title, "✦");
  EXPECT_EQ(status().badges.back(), "") << "back to the plain icon";
  EXPECT_NE(entryTitled(status().menu, "Today: nothing due 🎉"), nullptr);
  EXPECT_EQ(entryTitled(status().menu, "1. Urgent  (late)"), nullptr);
}

// One refresh is in flight at a time: "Refresh now" asked meanwhile, however often, makes one more request once the
// first has ended, and that later answer is the one published last.
TEST_F(TaskFeedControllerTest, RefreshAskedDuringAnotherFollowsItAndIsPublishedLast) {
  controller->refreshAfterInFlight();
  controller->refreshAfterInFlight();
  controller->refreshAfterInFlight();
  ASSERT_EQ(platform.http.sent.size(), 1u) << "no second request while the first is out";
  platform.http.respond(0, {200, kTwoDueOneFuture});
  ASSERT_EQ(platform.http.sent.size(), 2u) << "the asks made meanwhile make one request, after the first";
  platform.http.respond(1, {200, R"({"today":"2026-12-16","tasks":[{"id":"new","title":"N","date":"2026-12-16"}]})"});
  platform.worker.runJobs();
  platform.mainQueue.runPending();
  EXPECT_EQ(taskIds(), (std::vector<std::string>{"new"})) << "the answer published last is the later request's";
  EXPECT_EQ(platform.http.sent.size(), 2u);
}

// Asked while a refresh is in flight, the periodic tick, waking and the network's return join it; "Refresh now", a
// finished load and "Mark done" need an answer given after them, so one more request follows. One row for each
// caller: which of the two the caller asks for; the schedule's own cases are RefreshScheduleTest's.
TEST(ControllerRefreshTest, RefreshesAskedMeanwhileJoinOrFollow) {
  using Ask = void (*)(fake::FakePlatform&, AppDelegate&);
  struct Row {
    const char* name;
    Ask ask;
    std::size_t requestsAfterTheFirst;
  };
  const Row rows[] = {
      {"the timer ticks", [](fake::FakePlatform& p, AppDelegate&) { p.mainQueue.advance(180000); }, 0},
      {"the machine wakes", [](fake::FakePlatform&, AppDelegate& c) { c.prepareForSleep(false); }, 0},
      {"the network returns",
       [](fake::FakePlatform&, AppDelegate& c) {
         c.networkAvailabilityChanged(false);
         c.networkAvailabilityChanged(true);
       },
       0},
      {"the user asks in the tray menu",
       [](fake::FakePlatform& p, AppDelegate& c) {
         c.menuItemChosen(MenuAction::RefreshNow, std::nullopt, {});
         p.mainQueue.runPending();
       },
       1},
      {"a later launch asks (--refresh)", [](fake::FakePlatform&, AppDelegate& c) { c.refreshRequested(); }, 1},
      {"a page finishes loading", [](fake::FakePlatform&, AppDelegate& c) { c.didFinishNavigation(); }, 1},
  };
  for (const auto& [name, ask, requestsAfterTheFirst] : rows) {
    SignedInController run;
    fake::FakePlatform& platform = run.platform;
    const std::unique_ptr<AppDelegate>& controller = run.controller;
    controller->refreshAfterInFlight();
    ASSERT_EQ(platform.http.sent.size(), 1u) << name;
    ask(platform, *controller);
    EXPECT_EQ(platform.http.sent.size(), 1u) << name << ": nothing more while the first is out";
    platform.http.respond(0, {200, kTwoDueOneFuture});
    EXPECT_EQ(platform.http.sent.size(), 1 + requestsAfterTheFirst) << name;
    if (requestsAfterTheFirst) platform.http.respond(1, {200, kTwoDueOneFuture});
    platform.worker.runJobs();
    platform.mainQueue.runPending();
    EXPECT_EQ(run.taskIds(), (std::vector<std::string>{"c", "b"})) << name;
  }
}

// "Mark done" answered while a refresh is out: that refresh may have been answered before the change, so one more
// follows it and the task leaves the list.
TEST_F(TaskFeedControllerTest, MarkDoneAnsweredDuringARefreshIsFollowedByAnother) {
  refreshWith({200, kTwoDueOneFuture});
  platform.http.sent.clear();
  controller->doneTask(Task{"c", "Urgent", "2026-12-15", std::nullopt, std::nullopt});
  controller->refreshAfterInFlight();  // out before the service has marked it
  ASSERT_EQ(platform.http.sent.size(), 2u);
  platform.http.respond(0, {200, "{}"});  // "Mark done" answers first
  EXPECT_EQ(platform.http.sent.size(), 2u) << "its refresh waits for the one out";
  platform.http.respond(1, {200, kTwoDueOneFuture});
  ASSERT_EQ(platform.http.sent.size(), 3u);
  EXPECT_EQ(platform.http.sent[2].request.method, "GET");
  platform.http.respond(2, {200, R"({"today":"2026-12-16","tasks":[{"id":"b","title":"Plain","date":"2026-12-16"}]})"});
  platform.worker.runJobs();
  platform.mainQueue.runPending();
  EXPECT_EQ(taskIds(), (std::vector<std::string>{"b"}));
}

// However a refresh ends, the next one starts: an answer of any kind, one that comes only at the request's deadline,
// no session (so no request at all), a session cookie that stays off plain HTTP, a cookie store that answers late.
TEST(ControllerRefreshTest, EveryWayARefreshEndsLetsTheNextOneStart) {
  using Finish = void (*)(fake::FakePlatform&);
  struct Row {
    const char* name;
    std::vector<CookieRecord> cookies;
    bool cookiesLate;
    Finish finish;  ///< Ends the request; none goes out where it is null.
  };
  const std::vector<CookieRecord> session = {{"session", "s1", "127.0.0.1", false},
                                             {"other", "x", "example.com", false}};
  const std::vector<CookieRecord> noSession = {{"other", "x", "example.com", false}};
  const Row rows[] = {
      {"answered", session, false,
       [](fake::FakePlatform& p) {
         p.http.respond(0, {200, kTwoDueOneFuture});
       }},
      {"transport failure", session, false,
       [](fake::FakePlatform& p) {
         p.http.respond(0, {0, ""});
       }},
      {"server error", session, false,
       [](fake::FakePlatform& p) {
         p.http.respond(0, {500, ""});
       }},
      {"undecodable answer", session, false,
       [](fake::FakePlatform& p) {
         p.http.respond(0, {200, "{"});
       }},
      {"answered only at its deadline, three ticks later", session, false,
       [](fake::FakePlatform& p) {
         p.mainQueue.advance(3 * 180000);
         EXPECT_EQ(p.http.sent.size(), 1u) << "the ticks join the request out";
         p.http.respond(0, {0, ""});
       }},
      {"answered after cookies that came late", session, true,
       [](fake::FakePlatform& p) {
         p.http.respond(0, {200, kTwoDueOneFuture});
       }},
      {"no session cookie", noSession, false, nullptr},
      {"secure session cookie over plain HTTP", {{"session", "s1", "127.0.0.1", true}}, false, nullptr},
      {"no session, cookies that came late", noSession, true, nullptr},
  };
  for (const auto& [name, cookies, cookiesLate, finish] : rows) {
    SignedInController run;
    fake::FakePlatform& platform = run.platform;
    const std::unique_ptr<AppDelegate>& controller = run.controller;
    run.web().cookies = cookies;
    run.web().answerCookiesAtOnce = !cookiesLate;
    controller->refreshAfterInFlight();
    if (cookiesLate) {
      controller->prepareForSleep(false);
      EXPECT_EQ(run.countInLog("web.cookies"), 1u) << name << ": waking joins the cookie query out";
      run.web().answerCookies();
    }
    if (finish) {
      ASSERT_EQ(platform.http.sent.size(), 1u) << name;
      finish(platform);
    } else {
      EXPECT_TRUE(platform.http.sent.empty()) << name;
    }
    platform.worker.runJobs();
    platform.mainQueue.runPending();

    run.web().cookies = session;
    run.web().answerCookiesAtOnce = true;
    platform.http.sent.clear();
    platform.log.clear();
    controller->refreshJoiningInFlight();  // joins a refresh in flight: it starts one only if the last one ended
    EXPECT_EQ(run.countInLog("web.cookies"), 1u) << name;
    ASSERT_EQ(platform.http.sent.size(), 1u) << name;
    platform.http.respond(0, {0, ""});
  }
}

// What a large answer's refresh used is freed when its list is replaced (or at once when it publishes nothing); it
// is then handed back to the system, after the publication. Usual answers leave the allocator alone.
TEST_F(TaskFeedControllerTest, MemoryOfALargeAnswerIsGivenBackOnceFreed) {
  // Valid, with the two due tasks, and just over the size whose buffers are kept.
  std::string large = kTwoDueOneFuture;
  large.insert(1, R"("padding": ")" + std::string(kKeptDecodeBytes, 'x') + R"(", )");
  ASSERT_TRUE(isLargeAnswer(large.size()));
  const std::string usual = R"({"today":"2026-12-16","tasks":[{"id":"u","title":"U","date":"2026-12-16"}]})";
  const std::string bad = R"({"today":"2026-12-16","tasks":[{"id":42,"title":"x"}]})";
  std::string largeAndBad = bad;
  largeAndBad.insert(1, R"("padding": ")" + std::string(kKeptDecodeBytes, 'x') + R"(", )");
  struct Step {
    const char* name;
    const std::string& body;
    int returnedAfter;
  };
  const Step steps[] = {
      {"usual answers keep what they used", usual, 0},
      {"a large list: its decoding is freed", large, 1},
      {"the next list frees the large one", usual, 2},
      {"after that, usual again", usual, 2},
      {"a large answer that publishes nothing", largeAndBad, 3},
      {"nor does a usual one that fails", bad, 3},
      {"two large lists in a row", large, 4},
      {"", large, 5},
      {"", usual, 6},
      {"", usual, 6},
  };
  std::vector<std::vector<std::string>> publishedAtReturn;
  platform.memory.whenReturned = [&] { publishedAtReturn.push_back(taskIds()); };
  for (const auto& [name, body, returnedAfter] : steps) {
    refreshWith({200, body});
    EXPECT_EQ(platform.memory.returned, returnedAfter) << name;
  }
  // Each return comes after the list it frees was replaced.
  const std::vector<std::string> largeIds = {"c", "b"};
  const std::vector<std::string> usualIds = {"u"};
  const std::vector<std::vector<std::string>> expected = {largeIds, usualIds, usualIds, largeIds, largeIds, usualIds};
  EXPECT_EQ(publishedAtReturn, expected);
}

TEST_F(TaskFeedControllerTest, SecureCookiesStayOffPlainHttp) {
  web().cookies = {{"session", "s1", "127.0.0.1", true}};
  controller->refreshAfterInFlight();
  EXPECT_TRUE(platform.http.sent.empty());
}

}  // namespace
}  // namespace tidewick
