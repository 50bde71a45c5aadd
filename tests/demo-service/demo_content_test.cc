#include "demo_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "pages.h"
#include "tasks/task_decoder.h"

namespace tidewick {
namespace {

TEST(DemoDatesTest, ChecksAndShiftsDates) {
  EXPECT_TRUE(isIsoDate("2024-02-29"));
  EXPECT_FALSE(isIsoDate("2023-02-29"));
  EXPECT_FALSE(isIsoDate("2024-2-29"));
  EXPECT_FALSE(isIsoDate("2024-13-01"));
  EXPECT_FALSE(isIsoDate("2024-01-01x"));
  EXPECT_TRUE(isIsoDate(localToday()));
  EXPECT_EQ(addDays("2024-02-28", 1), "2024-02-29");
  EXPECT_EQ(addDays("2024-03-01", -1), "2024-02-29");
  EXPECT_EQ(addDays("2025-12-31", 7), "2026-01-07");
  EXPECT_EQ(addDays("2026-01-02", -3), "2025-12-30");
}

TEST(SampleTaskDocumentTest, IsATaskListAroundToday) {
  const std::optional<TaskList> list = decodeTaskList(sampleTaskDocument("2026-03-01", {}));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->today, "2026-03-01");
  ASSERT_EQ(list->tasks.size(), 8u);
  int dueToday = 0, late = 0, future = 0, undated = 0;
  for (const Task& task : list->tasks) {
    if (!task.date) {
      ++undated;
    } else if (*task.date == "2026-03-01") {
      ++dueToday;
    } else if (*task.date < "2026-03-01") {
      ++late;
    } else {
      ++future;
    }
  }
  EXPECT_EQ(dueToday, 3);
  EXPECT_EQ(late, 2);
  EXPECT_EQ(future, 2);
  EXPECT_EQ(undated, 1);
}

TEST(SampleTaskDocumentTest, CarriesTheTrickyTitleExactly) {
  const std::optional<TaskList> list = decodeTaskList(sampleTaskDocument("2026-03-01", {}));
  ASSERT_TRUE(list);
  const auto tricky =
      std::find_if(list->tasks.begin(), list->tasks.end(), [](const Task& task) { return task.id == kTrickyTaskId; });
  ASSERT_NE(tricky, list->tasks.end());
  EXPECT_EQ(tricky->title, kTrickyTaskTitle);
  EXPECT_EQ(tricky->date, "2026-03-01");
}

TEST(SampleTaskDocumentTest, LeavesOutDoneTasks) {
  const std::optional<TaskList> list =
      decodeTaskList(sampleTaskDocument("2026-03-01", {std::string(kTrickyTaskId), "demo-1"}));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->tasks.size(), 6u);
  for (const Task& task : list->tasks) {
    EXPECT_NE(task.id, kTrickyTaskId);
    EXPECT_NE(task.id, "demo-1");
  }
}

TEST(WithoutDoneTasksTest, DropsOnlyDoneTasksAndKeepsTheRest) {
  const std::string body =
      R"({"today":"2026-03-01","v":{"n":[1,"\/"]},"tasks":[{"id":"a","title":"A\n\"é\"","x":true},)"
      R"({"id":"b/c","title":"B"},{"id":"d","title":"D","date":null}]})";
  const std::string filtered = withoutDoneTasks(body, {"b/c", "zzz"});
  const std::optional<TaskList> list = decodeTaskList(filtered);
  ASSERT_TRUE(list) << filtered;
  EXPECT_EQ(list->today, "2026-03-01");
  ASSERT_EQ(list->tasks.size(), 2u);
  EXPECT_EQ(list->tasks[0].id, "a");
  EXPECT_EQ(list->tasks[0].title, "A\n\"é\"");
  EXPECT_EQ(list->tasks[1].id, "d");
  EXPECT_NE(filtered.find(R"("v":{"n":[1,"/"]})"), std::string::npos) << filtered;
}

TEST(WithoutDoneTasksTest, PassesOtherBodiesThroughByteForByte) {
  const std::string list = "{ \"today\" : \"2026-03-01\", \"tasks\" : [ {\"id\": \"a\", \"title\": \"A\"} ] }";
  EXPECT_EQ(withoutDoneTasks(list, {}), list);
  EXPECT_EQ(withoutDoneTasks(list, {"b"}), list);
  for (const std::string bad : {"", "{\"tasks\": [", "[]", "{\"today\": 1, \"tasks\": []}", "not json"}) {
    EXPECT_EQ(withoutDoneTasks(bad, {"a"}), bad);
  }
}

TEST(CookieValuesTest, FindsEveryCookieOfTheName) {
  EXPECT_EQ(cookieValues("a=1; session=x; b=2", "session"), (std::vector<std::string>{"x"}));
  EXPECT_EQ(cookieValues("session=x;session=y, session=\"z\"", "session"), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_TRUE(cookieValues("mysession=x; session_old=y; sessions", "session").empty());
  EXPECT_EQ(cookieValues("session=", "session"), (std::vector<std::string>{""}));
}

TEST(RequestBodiesTest, RecognisesMarkDoneAndChatBodies) {
  EXPECT_TRUE(isMarkDoneBody(R"({"kind":"status","value":"Done"})"));
  EXPECT_TRUE(isMarkDoneBody(R"({"value":"Done","extra":1,"kind":"status"})"));
  EXPECT_FALSE(isMarkDoneBody(R"({"kind":"status","value":"done"})"));
  EXPECT_FALSE(isMarkDoneBody(R"({"kind":"status"})"));
  EXPECT_FALSE(isMarkDoneBody(R"([{"kind":"status","value":"Done"}])"));
  EXPECT_FALSE(isMarkDoneBody(R"({"kind":"status","value":"Done"} x)"));

  EXPECT_EQ(chatMessageText(R"({"text":"hi \"there\"\n🚀"})"), "hi \"there\"\n🚀");
  EXPECT_FALSE(chatMessageText(R"({"text":1})"));
  EXPECT_FALSE(chatMessageText(R"("text")"));
  EXPECT_EQ(jsonStringArray({"a\"b", "c"}), R"(["a\"b","c"])");
  EXPECT_EQ(jsonStringArray({}), "[]");
}

TEST(PagesTest, EscapesWhatComesFromRequests) {
  const std::string join = joinPage("<b>x&");
  EXPECT_EQ(join.find("<b>"), std::string::npos);
  EXPECT_NE(join.find("<title>Join &lt;b&gt;x&amp;</title>"), std::string::npos);

  const std::string app = appPage(4242, std::string("<img src=x>@PORT@"));
  EXPECT_EQ(app.find("<img"), std::string::npos);
  EXPECT_NE(app.find("&lt;img src=x&gt;@PORT@"), std::string::npos);
  EXPECT_NE(app.find(R"(<a id="outside-link" href="http://localhost:4242/outside">)"), std::string::npos);
  EXPECT_NE(app.find(R"(<form id="chat-form">)"), std::string::npos);
  EXPECT_EQ(app.find("<form id=\"signin-form\""), std::string::npos);

  const std::string signIn = appPage(4242, std::nullopt);
  EXPECT_NE(signIn.find(R"(<form id="signin-form" method="post" action="/signin">)"), std::string::npos);
  EXPECT_NE(signIn.find("'http://localhost:4242'"), std::string::npos);
  EXPECT_EQ(signIn.find("@PORT@"), std::string::npos);
}

}  // namespace
}  // namespace tidewick
