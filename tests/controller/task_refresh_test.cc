// The task refresh: the request, publication and failures.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "tasks/task_decoder.h"
#include "tasks/task_feed.h"
#include "tray/menu_lookup.h"

namespace tidewick {
namespace {

using Log = fake::Log;

TEST_F(TaskFeedControllerTest, RequestCarriesTheServiceCookiesOnly) {
  controller->refreshNow();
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
  for (int i = 0; i < 3; ++i) controller->refreshNow();
  controller->didFinishNavigation();
  platform.mainQueue.advance(180000);
  EXPECT_TRUE(platform.http.sent.empty());
}

TEST_F(TaskFeedControllerTest, SuccessDecodesOnTheWorkerAndPublishesOnTheMainLoopInOneStep) {
  controller->refreshNow();
  platform.http.respond(0, {200, kTwoDueOneFuture});
  EXPECT_EQ(platform.worker.queued.size(), 1u) << "the answer goes to the worker";
  EXPECT_TRUE(platform.mainQueue.posted.empty()) << "the main loop does not decode";
  platform.worker.runJobs();
  EXPECT_TRUE(controller->currentTasks().empty()) << "the worker does not publish itself";
  EXPECT_EQ(status().title, "✦");
  ASSERT_EQ(platform.mainQueue.posted.size(), 1u);
  platform.mainQueue.runPending();
  EXPECT_EQ(taskIds(), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(controller->currentToday(), "2026-12-16");
  EXPECT_EQ(status().title, "✦ 2");
  ASSERT_GE(status().menu.size(), 3u) << "the tray menu follows the new list";
  EXPECT_NE(entryTitled(status().menu, "Today: 2 tasks"), nullptr);
  EXPECT_NE(entryTitled(status().menu, "1. Urgent  (late)"), nullptr);
}

TEST_F(TaskFeedControllerTest, FailuresKeepThePublishedState) {
  refreshWith({200, kTwoDueOneFuture});
  const std::vector<Task> before = controller->currentTasks();
  struct Row {
    const char* name;
    HttpResponse response;
  };
  const Row rows[] = {
      {"transport error", {0, ""}},
      {"server error", {500, kTwoDueOneFuture}},
      {"not authorised", {401, "{}"}},
      {"created is not 200", {201, kTwoDueOneFuture}},
      {"empty body", {200, ""}},
      {"bad document", {200, R"({"today":"2026-12-16","tasks":[{"id":42,"title":"x"}]})"}},
      {"redirect", {302, kTwoDueOneFuture}},
      {"permanent redirect", {308, kTwoDueOneFuture}},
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
  EXPECT_NE(entryTitled(status().menu, "Today: nothing due 🎉"), nullptr);
  EXPECT_EQ(entryTitled(status().menu, "1. Urgent  (late)"), nullptr);
}

TEST_F(TaskFeedControllerTest, OverlappingRefreshesLastPublicationWins) {
  controller->refreshNow();
  controller->refreshNow();
  ASSERT_EQ(platform.http.sent.size(), 2u) << "each refresh sends its own request";
  platform.http.respond(1, {200, R"({"today":"2026-12-16","tasks":[{"id":"new","title":"N","date":"2026-12-16"}]})"});
  platform.http.respond(0, {200, kTwoDueOneFuture});
  platform.worker.runJobs();
  platform.mainQueue.runPending();
  EXPECT_EQ(taskIds(), (std::vector<std::string>{"c", "b"})) << "the answer published last counts";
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
  controller->refreshNow();
  EXPECT_TRUE(platform.http.sent.empty());
}

}  // namespace
}  // namespace tidewick
