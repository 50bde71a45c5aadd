/*
 * Follows the task list from the request through the answer to the published feed: which tasks are
 * due, which GET is built, which status and body publish, and in what order the tasks come out.
 * The small tables state their results by hand. The two tests on generated documents compute
 * theirs instead, with decodeTaskList, then dueTasks, then a stable sort by orderedBefore, and
 * require taskFeedFromResponse to give an equal feed. A change to the due rule or the order must
 * therefore reach both routes.
 */
#include "tasks/task_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tasks/task_decoder.h"
#include "tasks/task_order.h"
#include "tray/status_menu.h"

namespace tidewick {
namespace {

// Only the id, date and priority can vary; the title is constant and db is absent, as neither
// matters to the due rule.
Task dated(std::string id, std::optional<std::string> date, std::optional<std::string> priority = std::nullopt) {
  return {std::move(id), "Title", std::move(date), std::nullopt, std::move(priority)};
}

// Reduces tasks to their ids in sequence, so one comparison checks both which tasks were kept and
// their order.
std::vector<std::string> idsOf(const std::vector<Task>& tasks) {
  std::vector<std::string> ids;
  for (const Task& t : tasks) ids.push_back(t.id);
  return ids;
}

// Due: a present, non-empty date that is not after today in text order.
TEST(DueTest, KeepsDatesUpToToday) {
  struct Row {
    const char* name;
    std::optional<std::string> date;
    const char* today;
    bool due;
  };
  // Text order decides, not the calendar. "2026-12-1" is a prefix of today's "2026-12-16" and so
  // sorts before it and is due; "2026-12-160" has today as its prefix, sorts after it and is not.
  // An empty today keeps nothing, because a non-empty date sorts after it and an empty date is
  // never due.
  const Row rows[] = {
      {"today", "2026-12-16", "2026-12-16", true},
      {"yesterday", "2026-12-15", "2026-12-16", true},
      {"last year", "2025-12-31", "2026-12-16", true},
      {"tomorrow", "2026-12-17", "2026-12-16", false},
      {"no date", std::nullopt, "2026-12-16", false},
      {"empty date", "", "2026-12-16", false},
      {"empty today keeps nothing", "2026-12-16", "", false},
      {"shorter date is a prefix, so earlier", "2026-12-1", "2026-12-16", true},
      {"longer date after today", "2026-12-160", "2026-12-16", false},
      {"composed and decomposed are equal", "e\u0301", "\u00e9", true},
      {"compared by composed form, not bytes", "\u00e9", "f", false},
  };
  for (const auto& [name, date, today, due] : rows) {
    EXPECT_EQ(isDue(dated("x", date), today), due) << name;
  }
}

TEST(DueTest, FiltersInDocumentOrder) {
  // Deliberately not in date order: "today" stands before "old", so a filter that also sorted by
  // date would give old, yesterday, today and fail.
  const std::vector<Task> tasks = {
      dated("tomorrow", "2026-12-17"), dated("today", "2026-12-16"), dated("none", std::nullopt),
      dated("old", "2026-01-01"),      dated("empty", ""),           dated("yesterday", "2026-12-15"),
  };
  EXPECT_EQ(idsOf(dueTasks(tasks, "2026-12-16")), (std::vector<std::string>{"today", "old", "yesterday"}));
  // With no today even the task dated 2026-12-16, kept a line above, is dropped.
  EXPECT_TRUE(dueTasks(tasks, "").empty());
}

// GET home + "api/tasks" with exactly one Cookie header, or no request at all.
TEST(TaskListRequestTest, BuildsTheOneGet) {
  struct Row {
    const char* name;
    const char* home;
    const char* cookie;
    std::optional<std::string> url;  // absent: no request
  };
  const Row rows[] = {
      {"base ending with slash", "https://app.tidewick.app/", "s=1", "https://app.tidewick.app/api/tasks"},
      {"base path without slash", "https://h.example/app", "s=1; t=2", "https://h.example/app/api/tasks"},
      {"base path with slash", "https://h.example/app/", "s=1", "https://h.example/app/api/tasks"},
      {"base without path", "http://127.0.0.1:8080", "s=1", "http://127.0.0.1:8080/api/tasks"},
      {"no session cookie", "https://app.tidewick.app/", "", std::nullopt},
      {"home not absolute", "app.tidewick.app", "s=1", std::nullopt},
  };
  for (const auto& [name, home, cookie, url] : rows) {
    const std::optional<HttpRequest> request = taskListRequest(home, cookie);
    // Once this holds, request and url are both present or both absent, so the single check below
    // covers both dereferences.
    ASSERT_EQ(request.has_value(), url.has_value()) << name;
    if (!request) continue;
    EXPECT_EQ(request->method, "GET") << name;
    EXPECT_EQ(request->url, *url) << name;
    // Compares the whole header list, so an additional header fails too. The cookie text passes
    // unchanged: "s=1; t=2" stays one header and is not split in two.
    EXPECT_EQ(request->headers, (std::vector<std::pair<std::string, std::string>>{{"Cookie", cookie}})) << name;
    EXPECT_EQ(request->body, "") << name;
    EXPECT_EQ(request->timeoutSeconds, 60) << name;
    EXPECT_EQ(request->maxBodyBytes, kTaskListMaxBodyBytes) << name;
  }
}

// Five tasks against a today of 2026-12-16. future1 has a priority and is still dropped, so
// priority does not outweigh the due rule. The due ones stand as plain, high, urgent and are
// published as urgent, high, plain: plain has the earliest date of the three but no priority, so
// date alone cannot explain the order.
constexpr const char* kMixedDocument = R"({"today": "2026-12-16", "tasks": [
    {"id": "future1", "title": "F1", "date": "2026-12-17", "priority": "must"},
    {"id": "plain", "title": "P", "date": "2026-12-10"},
    {"id": "high", "title": "H", "date": "2026-12-16", "priority": "High"},
    {"id": "future2", "title": "F2", "date": "2027-01-01"},
    {"id": "urgent", "title": "U", "date": "2026-12-15", "priority": "Due today", "db": "work"}]})";

// After the answer: only status 200 with a valid document publishes, its due tasks ordered and its today.
TEST(TaskFeedTest, PublishesOnlyValidAnswers) {
  // An absent expected value means nothing is published, which differs from a feed with no tasks:
  // a valid empty list still publishes its today.
  struct Row {
    const char* name;
    int status;
    const char* body;
    std::optional<TaskFeed> expected;
  };
  const TaskFeed mixed{{{"urgent", "U", "2026-12-15", "work", "Due today"},
                        {"high", "H", "2026-12-16", std::nullopt, "High"},
                        {"plain", "P", "2026-12-10", std::nullopt, std::nullopt}},
                       "2026-12-16"};
  // The rows with another status reuse kMixedDocument, which status 200 accepts, so the status
  // alone causes the rejection. In the first row with a decomposed date, e, f and the accented e
  // are due in that order, while the longer accented date sorts after today and is dropped.
  // Composing serves only the comparison: the published date and today keep the spelling they
  // arrived with.
  const Row rows[] = {
      {"three due, two future", 200, kMixedDocument, mixed},
      {"empty task list", 200, R"({"tasks": [], "today": "2026-12-16"})", TaskFeed{{}, "2026-12-16"}},
      {"empty today keeps no task", 200, R"({"tasks": [{"id": "a", "title": "A", "date": "2026-12-16"}], "today": ""})",
       TaskFeed{{}, ""}},
      {"server error", 500, kMixedDocument, std::nullopt},
      {"created is not OK", 201, kMixedDocument, std::nullopt},
      {"no content", 204, kMixedDocument, std::nullopt},
      {"unauthorised", 401, kMixedDocument, std::nullopt},
      {"transport error", 0, kMixedDocument, std::nullopt},
      {"redirect", 302, kMixedDocument, std::nullopt},
      {"permanent redirect", 308, kMixedDocument, std::nullopt},
      {"no body", 200, "", std::nullopt},
      {"invalid document", 200, R"({"tasks": [{"id": 1, "title": "A"}], "today": "2026-12-16"})", std::nullopt},
      {"invalid task after due ones", 200,
       R"({"tasks": [{"id": "a", "title": "A", "date": "2026-12-01"}, {"id": "b", "title": null}], "today": "2026-12-16"})",
       std::nullopt},
      // Non-ASCII dates are judged and ordered by their composed form: "e" + U+0301 equals "\u00e9", which
      // is after "f" although its bytes are before; "\u00e9t\u00e9" is after today.
      {"decomposed date equals a composed today", 200,
       R"({"tasks": [{"id": "a", "title": "A", "date": "e\u0301"}, {"id": "b", "title": "B", "date": "f"},
           {"id": "c", "title": "C", "date": "\u00e9t\u00e9"}, {"id": "d", "title": "D", "date": "e"}],
           "today": "\u00e9"})",
       TaskFeed{{{"d", "D", "e", std::nullopt, std::nullopt},
                 {"b", "B", "f", std::nullopt, std::nullopt},
                 {"a", "A", "e\u0301", std::nullopt, std::nullopt}},
                "\u00e9"}},
      {"decomposed today, composed dates ordered after ASCII", 200,
       R"({"tasks": [{"id": "a", "title": "A", "date": "\u00e9", "priority": "low"},
           {"id": "b", "title": "B", "date": "z", "priority": "x"}, {"id": "c", "title": "C", "date": "\u00e9a"}],
           "today": "e\u0301"})",
       TaskFeed{{{"b", "B", "z", std::nullopt, "x"}, {"a", "A", "\u00e9", std::nullopt, "low"}}, "e\u0301"}},
  };
  for (const auto& [name, status, body, expected] : rows) {
    EXPECT_EQ(taskFeedFromResponse(status, body), expected) << name;
  }
}

TEST(TaskFeedTest, TitleCountsEveryDueTask) {
  std::string body = R"({"today": "2026-12-16", "tasks": [)";
  for (int i = 0; i < 35; ++i) {
    // Keeps the array valid JSON by writing the comma ahead of each task but the first.
    if (i > 0) body += ",";
    const char* date = i % 7 == 6 ? "2026-12-17" : "2026-12-01";  // 5 of the 35 are in the future
    body += R"({"id": "t)" + std::to_string(i) + R"(", "title": "T", "date": ")" + date + "\"}";
  }
  body += "]}";
  const std::optional<TaskFeed> feed = taskFeedFromResponse(200, body);
  ASSERT_TRUE(feed.has_value());
  // 35 tasks less the 5 future ones, at i = 6, 13, 20, 27 and 34, leaves 30.
  EXPECT_EQ(statusTitle(feed->tasks.size()).text, "\u2726 30");
  // The due tasks share one date and have no priority, so they all tie; t0 first and t33 last hold
  // because ties keep their document order.
  EXPECT_EQ(feed->tasks.front().id, "t0");
  EXPECT_EQ(feed->tasks.back().id, "t33");  // t34 is one of the future ones
}

// The refresh decodes views, keeps the due ones and orders them by precomputed keys; on generated documents it must
// publish exactly what the readable steps give: decode the whole list, dueTasks, a stable sort by orderedBefore.
// The generator mixes what the fast path treats apart: ASCII and composed or decomposed dates (raw and escaped),
// dates that are prefixes of others (also by a NUL) or longer than 16 bytes, absent, null and empty dates, more
// distinct priority texts than the rank memo keeps, and now and then a task that rejects the whole document.
TEST(TaskFeedTest, FastPathMatchesTheReadableSteps) {
  // JSON text of a member's value; empty means the member is left out.
  const std::vector<std::string> dates = {"",
                                          "null",
                                          R"("")",
                                          R"("2026-12-16")",
                                          R"("2026-12-15")",
                                          R"("2026-12-1")",
                                          R"("2026-12-17")",
                                          R"("2026-12-160")",
                                          R"("2025-01-01")",
                                          R"("2026-12-16T09:30:00Z")",
                                          R"("2026-12-16T09:30:00")",
                                          R"("2026-12-16 09:30:00 extra")",
                                          R"("\u00e9")",
                                          R"("e\u0301")",
                                          "\"e\xcc\x81\"",
                                          "\"\xc3\xa9t\xc3\xa9\"",
                                          R"("f")",
                                          R"("z")",
                                          R"("\u212b")",
                                          R"("\u00c5")",
                                          R"("\ud83d\ude00")",
                                          R"("2026-\u00e9-16")",
                                          R"("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301")",
                                          R"("\u0000")",
                                          R"("\u0000\u0000")",
                                          R"("2026-12-1\u0000")",
                                          R"("0")"};
  // Each entry is a JSON string, so today never causes a rejection here. The empty one gives
  // accepted documents without due tasks. The last one, U+00C5, is the composed form of the U+212B
  // among the dates, so those two have to compare equal.
  const std::vector<std::string> todays = {R"("2026-12-16")",           R"("")",  R"("\u00e9")", R"("e\u0301")",
                                           R"("2026-12-16T10:00:00Z")", R"("z")", R"("\u00c5")"};
  // No rank is written down for these texts. Whatever orderedBefore makes of their case and
  // accented letters, the fast path has to agree with it.
  const std::vector<std::string> priorities = {"",
                                               "null",
                                               R"("")",
                                               R"("High")",
                                               R"("must")",
                                               R"("not high")",
                                               R"("Due TODAY")",
                                               R"("Low")",
                                               R"("\u00c9T\u00c9 HIGH")",
                                               R"("H\u0130GH")",
                                               R"("p1")",
                                               R"("p2")",
                                               R"("p3")",
                                               R"("p4")",
                                               R"("p5")",
                                               R"("p6")",
                                               R"("p7")",
                                               R"("p8 high")",
                                               R"("p9 must")"};
  // The constant seed makes a run repeatable. The engine's sequence is set by the C++ standard but
  // the distribution's mapping is not, so another standard library may generate other documents;
  // the totals at the end are therefore loose bounds.
  std::mt19937 random(20261216);
  // Captures the generator by reference, so each pick advances the one sequence, and an added draw
  // changes everything generated after it. The list must not be empty, or size() - 1 would wrap
  // around.
  const auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  std::size_t accepted = 0;
  std::size_t rejected = 0;
  std::size_t dueSeen = 0;
  for (int document = 0; document < 400; ++document) {
    // Both ends are included, so a document may have no tasks at all. The average is 35, or about
    // 14000 tasks over the 400 documents.
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 70)(random);
    std::string body = R"({"today": )" + pick(todays) + R"(, "tasks": [)";
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) body += ", ";
      body += R"({"id": "t)" + std::to_string(i) + R"(", "title": )";
      // One task in about 300 has a number for its title, which rejects the whole document.
      body += random() % 300 == 0 ? std::string("7") : R"("Task \")" + std::to_string(i) + R"(\"")";
      const std::string date = pick(dates);
      // Three kinds of missing date arise here: no member at all, an explicit null and an empty
      // string. None of them is due.
      if (!date.empty()) body += R"(, "date": )" + date;
      const std::string priority = pick(priorities);
      if (!priority.empty()) body += R"(, "priority": )" + priority;
      // Gives every third task a db, so the comparison also notices an optional that is lost or
      // attached to the wrong task.
      if (i % 3 == 0) body += R"(, "db": "work")";
      body += "}";
    }
    body += "]}";

    // Stays absent when decodeTaskList rejects the body, so the one comparison below covers the
    // verdict as well as the feed.
    std::optional<TaskFeed> expected;
    if (std::optional<TaskList> list = decodeTaskList(body)) {
      std::vector<Task> due = dueTasks(std::move(list->tasks), list->today);
      // Must be stable: tasks that orderedBefore ranks equal keep their document order, and the
      // feed is compared element by element.
      std::stable_sort(due.begin(), due.end(), orderedBefore);
      // Today is moved only at this point because dueTasks still had to read it above.
      expected = TaskFeed{std::move(due), std::move(list->today)};
    }
    // Ends at the first difference and prints the whole document, which can then be run on its
    // own.
    ASSERT_EQ(taskFeedFromResponse(200, body), expected) << body;
    if (!expected) {
      ++rejected;
      continue;
    }
    ++accepted;
    dueSeen += expected->tasks.size();
    // Decodes again because the first list was moved into expected. The result needs no check, as
    // this same body has already been decoded. sortTasks then has to reach the same order as the
    // stable sort.
    std::vector<Task> sorted = dueTasks(decodeTaskList(body)->tasks, expected->today);
    sortTasks(sorted);
    EXPECT_EQ(sorted, expected->tasks) << body;
  }
  // The documents exercised both outcomes and long due lists.
  EXPECT_GT(rejected, 10u);
  // A rejected document compares absent with absent and proves little. At roughly one bad title in
  // 300 and 35 tasks a document, about one document in nine is rejected, which leaves some 350
  // accepted.
  EXPECT_GT(accepted, 300u);
  // Empty feeds would match just as easily, so the total of due tasks has to be substantial as
  // well.
  EXPECT_GT(dueSeen, 3000u);
}

TEST(TaskFeedTest, LargeAnswersAreThoseOverTheKeptBuffers) {
  EXPECT_FALSE(isLargeAnswer(0));
  // The limit itself still counts as usual; one byte more makes the answer large.
  EXPECT_FALSE(isLargeAnswer(kKeptDecodeBytes));
  EXPECT_TRUE(isLargeAnswer(kKeptDecodeBytes + 1));
  // The longest body the request allows has to be large, so this also fixes that
  // kTaskListMaxBodyBytes exceeds kKeptDecodeBytes.
  EXPECT_TRUE(isLargeAnswer(kTaskListMaxBodyBytes));
}

// A large answer's decoding buffers are given back after it is read, the usual ones kept: answers of both kinds in
// turn (one of them with numbers that make the decoder parse a second copy) publish what the readable steps give.
TEST(TaskFeedTest, LargeAnswersBetweenUsualOnesDecodeTheSame) {
  // extra is JSON text placed between two members, so it has to be empty or end with a comma.
  const auto document = [](std::size_t count, const char* today, const char* extra) {
    std::string body = std::string(R"({"today": ")") + today + R"(", )" + extra + R"("tasks": [)";
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) body += ",\n";
      // Dates depend on i: i = 4 gives 2026-12-14, due on the 16th, and i = 3 gives 2026-12-23,
      // which is not. With today on the 20th, i = 30 gives 2026-12-20 and is just due. Every
      // fourth task has a null priority, so ranked and unranked tasks are mixed.
      body += R"({"id": "t)" + std::to_string(i) + R"(", "title": "Task )" + std::to_string(i) +
              R"( \u2014 caf\u00e9 with a longer title", "date": ")" + (i % 3 ? "2026-12-1" : "2026-12-2") +
              std::to_string(i % 10) + R"(", "priority": )" + (i % 4 ? R"("High")" : "null") + "}";
    }
    return body + "]}";
  };
  const std::string usual = document(40, "2026-12-16", "");
  const std::string large = document(60000, "2026-12-16", "");
  // The 21-digit id exceeds 64 bits but sits in a member that nothing reads, so the document stays
  // valid.
  const std::string largeWithBigNumbers = document(60000, "2026-12-20", R"("user": {"id": 123456789012345678901}, )");
  // If the limit moves and a body lands on the wrong side of it, the test stops here instead of
  // passing without a change between the two kinds.
  ASSERT_FALSE(isLargeAnswer(usual.size()));
  ASSERT_TRUE(isLargeAnswer(large.size()));
  ASSERT_TRUE(isLargeAnswer(largeWithBigNumbers.size()));

  // The sequence matters, since anything left behind by one answer can only show in a later one.
  // It goes from usual to large and back, repeats a usual one, and runs two large ones in a row,
  // the first with the big number.
  for (const std::string* body : {&usual, &large, &usual, &usual, &largeWithBigNumbers, &large, &usual}) {
    std::optional<TaskList> list = decodeTaskList(*body);
    ASSERT_TRUE(list.has_value());
    std::vector<Task> due = dueTasks(std::move(list->tasks), list->today);
    std::stable_sort(due.begin(), due.end(), orderedBefore);
    const TaskFeed expected{std::move(due), std::move(list->today)};
    // Keeps the match from being trivial; the usual document, the smallest, has 18 due tasks.
    ASSERT_GT(expected.tasks.size(), 10u);
    // Prints only the size, because the large bodies are far too long for a failure message.
    EXPECT_EQ(taskFeedFromResponse(200, *body), expected) << body->size() << " bytes";
  }
}

}  // namespace
}  // namespace tidewick
