#include "demo_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>

#include "pages.h"
#include "tasks/task_decoder.h"

namespace tidewick {
namespace {

// The check covers the calendar as well as the form: 29 February exists in 2024 but not in 2023, a
// month needs two digits, and nothing may follow the day. Shifting crosses the leap day and the
// turn of the year in both directions.
TEST(DemoDatesTest, ChecksAndShiftsDates) {
  EXPECT_TRUE(isIsoDate("2024-02-29"));
  EXPECT_FALSE(isIsoDate("2023-02-29"));
  EXPECT_FALSE(isIsoDate("2024-2-29"));
  EXPECT_FALSE(isIsoDate("2024-13-01"));
  EXPECT_FALSE(isIsoDate("2024-01-01x"));
  // The value changes daily, so only its form can be checked.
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
  // The eight tasks split into the groups counted below: three due today, two late, two in the
  // future and one without a date.
  ASSERT_EQ(list->tasks.size(), 8u);
  int dueToday = 0, late = 0, future = 0, undated = 0;
  for (const Task& task : list->tasks) {
    // The missing date is handled first because the branches after it read through the optional.
    // They compare dates as text, which works since year, month and day have fixed widths and
    // stand in that order.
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
  // Stops the test before the iterator is read, which would be undefined at the end of the list.
  ASSERT_NE(tricky, list->tasks.end());
  EXPECT_EQ(tricky->title, kTrickyTaskTitle);
  EXPECT_EQ(tricky->date, "2026-03-01");
}

TEST(SampleTaskDocumentTest, LeavesOutDoneTasks) {
  const std::optional<TaskList> list =
      decodeTaskList(sampleTaskDocument("2026-03-01", {std::string(kTrickyTaskId), "demo-1"}));
  ASSERT_TRUE(list);
  // Eight tasks less two. The count catches a task dropped by mistake, and the loop below catches
  // a done one that stayed.
  EXPECT_EQ(list->tasks.size(), 6u);
  for (const Task& task : list->tasks) {
    EXPECT_NE(task.id, kTrickyTaskId);
    EXPECT_NE(task.id, "demo-1");
  }
}

TEST(WithoutDoneTasksTest, DropsOnlyDoneTasksAndKeepsTheRest) {
  // The body mixes what a rewrite could lose: a member the task list does not know, an escaped
  // slash, a line break, quotes and an accented letter in a title, a task with an extra member and
  // one with a null date.
  const std::string body =
      R"({"today":"2026-03-01","v":{"n":[1,"\/"]},"tasks":[{"id":"a","title":"A\n\"é\"","x":true},)"
      R"({"id":"b/c","title":"B"},{"id":"d","title":"D","date":null}]})";
  // Only "b/c" matches a task; an id that is not in the list is ignored.
  const std::string filtered = withoutDoneTasks(body, {"b/c", "zzz"});
  const std::optional<TaskList> list = decodeTaskList(filtered);
  ASSERT_TRUE(list) << filtered;
  EXPECT_EQ(list->today, "2026-03-01");
  ASSERT_EQ(list->tasks.size(), 2u);
  EXPECT_EQ(list->tasks[0].id, "a");
  EXPECT_EQ(list->tasks[0].title, "A\n\"é\"");
  EXPECT_EQ(list->tasks[1].id, "d");
  // Dropping a task writes the body anew, so the unknown member keeps its content but not its
  // spelling: the escaped slash comes out as a plain one.
  EXPECT_NE(filtered.find(R"("v":{"n":[1,"/"]})"), std::string::npos) << filtered;
}

// With nothing to drop, the original text is returned, not a rewritten one; the odd spacing would
// show the difference. The same holds for bodies that are not a task list, including one whose
// today is a number.
TEST(WithoutDoneTasksTest, PassesOtherBodiesThroughByteForByte) {
  const std::string list = "{ \"today\" : \"2026-03-01\", \"tasks\" : [ {\"id\": \"a\", \"title\": \"A\"} ] }";
  EXPECT_EQ(withoutDoneTasks(list, {}), list);
  EXPECT_EQ(withoutDoneTasks(list, {"b"}), list);
  for (const std::string bad : {"", "{\"tasks\": [", "[]", "{\"today\": 1, \"tasks\": []}", "not json"}) {
    EXPECT_EQ(withoutDoneTasks(bad, {"a"}), bad);
  }
}

// All values of a repeated name are returned in their order, whether a semicolon or a comma
// separates them, and quotes around a value are removed. The name must match whole and be followed
// by an equals sign. An empty value is still a cookie found, so the result is one empty string,
// not an empty list.
TEST(CookieValuesTest, FindsEveryCookieOfTheName) {
  EXPECT_EQ(cookieValues("a=1; session=x; b=2", "session"), (std::vector<std::string>{"x"}));
  EXPECT_EQ(cookieValues("session=x;session=y, session=\"z\"", "session"), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_TRUE(cookieValues("mysession=x; session_old=y; sessions", "session").empty());
  EXPECT_EQ(cookieValues("session=", "session"), (std::vector<std::string>{""}));
}

// The body is judged as parsed JSON, not as text: order and extra members do not matter. The
// value's case does, and an object inside an array or with text after it is refused.
TEST(RequestBodiesTest, RecognisesMarkDoneAndChatBodies) {
  EXPECT_TRUE(isMarkDoneBody(R"({"kind":"status","value":"Done"})"));
  EXPECT_TRUE(isMarkDoneBody(R"({"value":"Done","extra":1,"kind":"status"})"));
  EXPECT_FALSE(isMarkDoneBody(R"({"kind":"status","value":"done"})"));
  EXPECT_FALSE(isMarkDoneBody(R"({"kind":"status"})"));
  EXPECT_FALSE(isMarkDoneBody(R"([{"kind":"status","value":"Done"}])"));
  EXPECT_FALSE(isMarkDoneBody(R"({"kind":"status","value":"Done"} x)"));

  EXPECT_EQ(chatMessageText(R"({"text":"hi \"there\"\n🚀"})"), "hi \"there\"\n🚀");
  // A text that is not a string gives no message, and neither does a bare JSON string, because the
  // text is looked for in an object.
  EXPECT_FALSE(chatMessageText(R"({"text":1})"));
  EXPECT_FALSE(chatMessageText(R"("text")"));
  EXPECT_EQ(jsonStringArray({"a\"b", "c"}), R"(["a\"b","c"])");
  EXPECT_EQ(jsonStringArray({}), "[]");
}

TEST(PagesTest, EscapesWhatComesFromRequests) {
  const std::string join = joinPage("<b>x&");
  EXPECT_EQ(join.find("<b>"), std::string::npos);
  EXPECT_NE(join.find("<title>Join &lt;b&gt;x&amp;</title>"), std::string::npos);
  // Text from a request that looks like a placeholder stays as it came.
  const std::string marked = joinPage("@TITLE@ @CODE@");
  // Both markers are still there in the title, so a filled-in value is not searched for
  // placeholders again. A second pass over the result would have replaced them.
  EXPECT_NE(marked.find("<title>Join @TITLE@ @CODE@</title>"), std::string::npos);
  EXPECT_NE(marked.find(R"(<code id="join-code">@TITLE@ @CODE@</code>)"), std::string::npos);

  // The optional name picks the face of the page: with one it holds the chat form, without one the
  // sign-in form. Here @PORT@ is part of the name and has to stay, while the page's own
  // placeholder in the link becomes 4242.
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

// Every page is put together from the files compiled in: each must be found, filled and closed once.
TEST(PagesTest, EveryPageIsOneWholeDocument) {
  struct Case {
    const char* name;
    std::string page;
    std::string_view title;
    std::string_view mark;  // something only that page's own file holds
  };
  const Case cases[] = {
      {"sign-in", appPage(4242, std::nullopt), "Tidewick demo", R"(<form id="signin-form")"},
      {"app", appPage(4242, std::string("Ana")), "Tidewick demo", R"(<span id="user-name">Ana</span>)"},
      {"other site", otherSitePage(), "Another site", "<h1>Another site</h1>"},
      {"storm frame", stormFramePage(), "Another site's frame", "'storm-opened:'"},
      {"notification frame", notifyFramePage(), "Another site's frame", "'frame-request:'"},
      {"schemes frame", schemesFramePage(), "Another site's frame", "'schemes-frame-done'"},
      {"rendering", renderingPage(), "Rendering check", R"(<ul id="long-list">)"},
      {"conversation", conversationPage(), "Conversation", R"(<div id="messages">)"},
      {"busy", busyPage(), "Busy page", "setInterval("},
      {"join", joinPage("abc"), "Join abc", R"(<code id="join-code">abc</code>)"},
      {"message", messagePage("Not found"), "Not found", "<h1>Not found</h1>"},
      {"page tools", pageToolsPage(4242), "Quay log", R"(href="http://localhost:4242/attachment?from=storage")"},
  };
  const auto count = [](std::string_view text, std::string_view part) {
    int n = 0;
    for (auto at = text.find(part); at != text.npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"));
    EXPECT_TRUE(c.page.ends_with("</body>\n</html>\n"));
    EXPECT_EQ(count(c.page, "<body>"), 1);
    EXPECT_EQ(count(c.page, "</html>"), 1);
    EXPECT_NE(c.page.find("<title>" + std::string(c.title) + "</title>"), std::string::npos);
    EXPECT_NE(c.page.find(c.mark), std::string::npos);
    EXPECT_FALSE(std::regex_search(c.page, std::regex("@[A-Z]+@"))) << "a placeholder left";
  }
  // Both faces of the app page carry the scenario runner, with this server's port for the other host.
  for (const Case& c : {cases[0], cases[1]}) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(c.page.find("const otherSite = 'http://localhost:4242';"), std::string::npos);
  }
}

}  // namespace
}  // namespace tidewick
