/*
 * Feeds JSON text to decodeTaskList and decodeTaskViews and pins which documents are accepted and
 * what comes out of them. The list decoder is checked first, against results written by hand in
 * tables whose row name is streamed into the expectations to identify a failure. The view decoder
 * is then checked against the list decoder: RecordingSink turns its callbacks back into a
 * TaskList, so the two results compare as plain values. A rule of the format therefore needs its
 * expected result spelled out only in the list tests.
 */
#include "tasks/task_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tidewick {
namespace {

using namespace std::string_literals;

// An omitted optional is std::nullopt, meaning absent, which the decoder keeps apart from an empty
// string: task("a", "A") has no date, while task("a", "A", "") has an empty one.
Task task(std::string id, std::string title, std::optional<std::string> date = std::nullopt,
          std::optional<std::string> db = std::nullopt, std::optional<std::string> priority = std::nullopt) {
  // Positional initialisation in Task's member order: id, title, date, db, priority. The last
  // three share one type, so a swap among them would still compile.
  return {std::move(id), std::move(title), std::move(date), std::move(db), std::move(priority)};
}

// Decoding is all or nothing: any deviation anywhere in the document rejects it as a whole.
TEST(TaskDecoderTest, RejectsEveryDocumentThatBreaksARule) {
  // The bodies are built from character literals through const char*, which ends at the first NUL.
  // A row with a raw NUL byte would need an explicit length; the control character row uses \x01.
  struct Row {
    const char* name;
    std::string body;
  };
  // Many rows have "x" as today, which is accepted as it stands, so the rejection has to come from
  // another part of the row. Likewise 1e400 in an ignored member is accepted on its own, as the
  // next test shows; the rows that pair it with 01, 1. or 0x10 thus prove that the neighbour is
  // still judged. Where a huge number overrides the id, the earlier "a" would be valid, but the
  // last duplicate counts.
  const Row rows[] = {
      {"empty body", ""},
      {"only whitespace", " \n\t "},
      {"unterminated object", R"({"tasks": [], "today": "2026-12-16")"},
      {"trailing content", R"({"tasks": [], "today": "2026-12-16"} x)"},
      {"trailing comma", R"({"tasks": [], "today": "2026-12-16",})"},
      {"comment", R"({"tasks": [], /* c */ "today": "2026-12-16"})"},
      {"byte order mark",
       "\xEF\xBB\xBF"
       R"({"tasks": [], "today": "2026-12-16"})"},
      {"top-level array of tasks", R"([{"id": "a", "title": "A"}])"},
      {"top-level string", R"("2026-12-16")"},
      {"top-level null", "null"},
      {"two documents", R"({"tasks": [], "today": "x"}{"tasks": [], "today": "x"})"},
      {"tasks missing", R"({"today": "2026-12-16"})"},
      {"tasks is an object", R"({"tasks": {"id": "a", "title": "A"}, "today": "2026-12-16"})"},
      {"tasks is null", R"({"tasks": null, "today": "2026-12-16"})"},
      {"tasks named in capitals", R"({"Tasks": [], "today": "2026-12-16"})"},
      {"task is a string", R"({"tasks": ["a"], "today": "2026-12-16"})"},
      {"task is an array", R"({"tasks": [["a", "A"]], "today": "2026-12-16"})"},
      {"task is null", R"({"tasks": [null], "today": "2026-12-16"})"},
      {"today missing", R"({"tasks": [{"id": "a", "title": "A"}]})"},
      {"today is null", R"({"tasks": [{"id": "a", "title": "A"}], "today": null})"},
      {"today is a number", R"({"tasks": [], "today": 20261216})"},
      {"today named in capitals", R"({"tasks": [], "Today": "2026-12-16"})"},
      {"id is a number", R"({"tasks": [{"id": 42, "title": "A"}], "today": "x"})"},
      {"id missing", R"({"tasks": [{"title": "A"}], "today": "x"})"},
      {"id is null", R"({"tasks": [{"id": null, "title": "A"}], "today": "x"})"},
      {"title missing", R"({"tasks": [{"id": "a"}], "today": "x"})"},
      {"title is null", R"({"tasks": [{"id": "a", "title": null}], "today": "x"})"},
      {"title only in capitals", R"({"tasks": [{"id": "a", "Title": "A"}], "today": "x"})"},
      {"title is an array", R"({"tasks": [{"id": "a", "title": ["A"]}], "today": "x"})"},
      {"priority is a number", R"({"tasks": [{"id": "a", "title": "A", "priority": 1}], "today": "x"})"},
      {"date is a boolean", R"({"tasks": [{"id": "a", "title": "A", "date": false}], "today": "x"})"},
      {"db is an object", R"({"tasks": [{"id": "a", "title": "A", "db": {}}], "today": "x"})"},
      {"date is an array", R"({"tasks": [{"id": "a", "title": "A", "date": ["2026-12-16"]}], "today": "x"})"},
      {"last of three tasks is bad",
       R"({"tasks": [{"id": "a", "title": "A"}, {"id": "b", "title": "B"}, {"id": "c", "title": 3}], "today": "x"})"},
      {"invalid UTF-8 in a title", "{\"tasks\": [{\"id\": \"a\", \"title\": \"\xFF\"}], \"today\": \"x\"}"},
      {"invalid UTF-8 in an ignored member", "{\"tasks\": [], \"today\": \"x\", \"note\": \"\xC3\"}"},
      {"lone surrogate escape", R"({"tasks": [{"id": "a", "title": "\ud800"}], "today": "x"})"},
      // Numbers too large to hold are only tolerated where nothing reads them; the rest of the document is judged
      // as strictly as ever.
      {"huge integer as the id", R"({"tasks": [{"id": 123456789012345678901, "title": "A"}], "today": "x"})"},
      {"huge exponent as the date", R"({"tasks": [{"id": "a", "title": "A", "date": 1e400}], "today": "x"})"},
      {"huge number as today", R"({"tasks": [], "today": -1e400})"},
      {"huge number overrides the id", R"({"tasks": [{"id": "a", "title": "A", "id": 1e400}], "today": "x"})"},
      {"leading zero beside a huge number", R"({"big": 1e400, "n": 01, "tasks": [], "today": "x"})"},
      {"bare minus beside a huge number", R"({"big": 1e400, "n": -, "tasks": [], "today": "x"})"},
      {"plus sign beside a huge number", R"({"big": 1e400, "n": +1, "tasks": [], "today": "x"})"},
      {"no digit after the point beside a huge number", R"({"big": 1e400, "n": 1., "tasks": [], "today": "x"})"},
      {"no leading digit beside a huge number", R"({"big": 1e400, "n": .5, "tasks": [], "today": "x"})"},
      {"two exponents beside a huge number", R"({"big": 1e400, "n": 1e5e5, "tasks": [], "today": "x"})"},
      {"hexadecimal beside a huge number", R"({"big": 1e400, "n": 0x10, "tasks": [], "today": "x"})"},
      {"number glued to a literal", R"({"big": 1e400, "n": 1true, "tasks": [], "today": "x"})"},
      {"missing comma between huge numbers", R"({"big": [1e400 2e400], "tasks": [], "today": "x"})"},
      {"doubled comma beside a huge number", R"({"big": [1e400,, 1], "tasks": [], "today": "x"})"},
      {"unterminated string after a huge number", R"({"big": 1e400, "tasks": [], "today": "x\"})"},
      {"invalid UTF-8 beside a huge number", "{\"big\": 1e400, \"tasks\": [], \"today\": \"\xFF\"}"},
      {"raw control character beside a huge number", "{\"big\": 1e400, \"tasks\": [], \"today\": \"\x01\"}"},
  };
  // EXPECT, not ASSERT, so one wrongly accepted row does not hide the rows after it. Even an empty
  // TaskList differs from std::nullopt, so accepting a document with no tasks fails too.
  for (const auto& [name, body] : rows) {
    EXPECT_EQ(decodeTaskList(body), std::nullopt) << name;
  }
}

// Accepted documents: strings with their escapes resolved, nothing trimmed, unknown members ignored.
TEST(TaskDecoderTest, DecodesValidDocumentsExactly) {
  // The expected value lists the tasks first and today second, whatever the member order in the
  // body.
  struct Row {
    const char* name;
    std::string body;
    TaskList expected;
  };
  const Row rows[] = {
      {"empty task list", R"({"tasks": [], "today": "2026-12-16"})", {{}, "2026-12-16"}},
      {"every field set",
       R"({"tasks": [{"id": "t1", "title": "Ship it", "date": "2026-12-15", "db": "work", "priority": "High"}],
           "today": "2026-12-16"})",
       {{task("t1", "Ship it", "2026-12-15", "work", "High")}, "2026-12-16"}},
      {"null and absent optionals are absent",
       R"({"tasks": [{"id": "a", "title": "A", "date": null, "priority": null}], "today": "2026-12-16"})",
       {{task("a", "A", std::nullopt, std::nullopt, std::nullopt)}, "2026-12-16"}},
      {"empty optionals are present",
       R"({"tasks": [{"id": "a", "title": "A", "date": "", "db": "", "priority": ""}], "today": "2026-12-16"})",
       {{task("a", "A", "", "", "")}, "2026-12-16"}},
      {"empty id and title", R"({"tasks": [{"id": "", "title": ""}], "today": ""})", {{task("", "")}, ""}},
      {"digits as a string id", R"({"tasks": [{"id": "42", "title": "A"}], "today": "x"})", {{task("42", "A")}, "x"}},
      {"unknown members ignored everywhere",
       R"({"user": {"name": "kim"}, "tasks": [{"id": "a", "status": "Open", "url": "https://x/", "n": 3,
           "tags": [1, {"k": null}], "title": "A"}], "version": 2, "today": "x"})",
       {{task("a", "A")}, "x"}},
      {"member order does not matter",
       R"({"today": "x", "tasks": [{"priority": "must", "title": "A", "date": "d", "id": "a"}]})",
       {{task("a", "A", "d", std::nullopt, "must")}, "x"}},
      {"array order kept",
       R"({"tasks": [{"id": "c", "title": "C"}, {"id": "a", "title": "A"}, {"id": "b", "title": "B"}],
           "today": "x"})",
       {{task("c", "C"), task("a", "A"), task("b", "B")}, "x"}},
      {"escapes resolved",
       R"({"tasks": [{"id": "q\"b\\s\/", "title": "line\nnext\ttab \u00e9 \ud83d\ude00"}], "today": "x"})",
       {{task("q\"b\\s/", "line\nnext\ttab \u00e9 \U0001F600")}, "x"}},
      {"escaped NUL survives",
       R"({"tasks": [{"id": "a\u0000b", "title": "\u0000", "date": "d\u0000", "db": "\u0000db", "priority": "p\u0000q"}],
           "today": "x\u0000"})",
       {{task("a\0b"s, "\0"s, "d\0"s, "\0db"s, "p\0q"s)}, "x\0"s}},
      {"escaped member name matches",
       R"({"tasks": [{"id": "a", "t\u0069tle": "A"}], "t\u006fday": "x"})",
       {{task("a", "A")}, "x"}},
      {"nothing trimmed or normalised",
       R"({"tasks": [{"id": " a ", "title": "e\u0301 "}], "today": " x"})",
       {{task(" a ", "e\u0301 ")}, " x"}},
      {"raw UTF-8 kept",
       "{\"tasks\": [{\"id\": \"\u4efb\u52a1\", \"title\": \"Caf\u00e9 \U0001F680\"}], "
       "\"today\": \"x\"}",
       {{task("\u4efb\u52a1", "Caf\u00e9 \U0001F680")}, "x"}},
      {"duplicate member: the last counts",
       R"({"tasks": [{"id": 1, "id": "a", "title": "A", "date": "d", "date": null}], "today": "y", "today": "x"})",
       {{task("a", "A")}, "x"}},
      {"surrounding whitespace", " \n{\"tasks\": [], \"today\": \"x\"}\r\n ", {{}, "x"}},
      {"21-digit integer at the top level",
       R"({"tasks": [], "version": 123456789012345678901, "today": "x"})",
       {{}, "x"}},
      {"huge exponent in a task's ignored member",
       R"({"tasks": [{"id": "a", "title": "A", "estimate": 1e400, "date": "d"}], "today": "x"})",
       {{task("a", "A", "d")}, "x"}},
      {"huge numbers of every form, nested",
       R"({"meta": {"ids": [-123456789012345678901, 1.7976931348623157e309, 1E+400, -0.5e-400, 0]},
           "tasks": [{"id": "a", "title": "A", "sub": [{"n": 99999999999999999999999}]}], "today": "x"})",
       {{task("a", "A")}, "x"}},
      {"a huge number leaves numbers in text alone",
       R"({"big": 1e400, "tasks": [{"id": "1e400", "title": "say \"123456789012345678901\" \\", "db": "-0"}],
           "today": "2026-12-16"})",
       {{task("1e400", "say \"123456789012345678901\" \\", std::nullopt, "-0")}, "2026-12-16"}},
  };
  for (const auto& [name, body, expected] : rows) {
    const std::optional<TaskList> got = decodeTaskList(body);
    // Stops the test before got is dereferenced on a rejected document.
    ASSERT_TRUE(got.has_value()) << name;
    // Today and the tasks are compared apart, so a failure tells which half is wrong.
    EXPECT_EQ(got->today, expected.today) << name;
    EXPECT_EQ(got->tasks, expected.tasks) << name;
  }
}

// A single bad task among a hundred rejects the whole document; the same document with that task fixed decodes.
TEST(TaskDecoderTest, OneBadTaskRejectsAHundred) {
  // badId is JSON text and goes in without added quotes: 42 makes a numeric id, "42" with its
  // quotes a string id. The two documents differ in nothing else, so the id alone decides the
  // verdict.
  const auto document = [](std::string_view badId) {
    std::string body = R"({"today": "2026-12-16", "tasks": [)";
    for (int i = 0; i < 100; ++i) {
      // The comma goes before each task except the first. One after the last task would be
      // malformed JSON and reject the document for the wrong reason.
      if (i > 0) body += ",";
      // Only index 57 takes the given text, well inside the array, so good tasks stand on both
      // sides of it; the others are "t0", "t1" and so on up to "t99".
      const std::string id = i == 57 ? std::string(badId) : "\"t" + std::to_string(i) + "\"";
      body += R"({"id": )" + id + R"(, "title": "Task", "date": "2026-12-01"})";
    }
    return body + "]}";
  };
  EXPECT_EQ(decodeTaskList(document("42")), std::nullopt) << "numeric id";
  const std::optional<TaskList> fixed = decodeTaskList(document("\"42\""));
  ASSERT_TRUE(fixed.has_value()) << "string id";
  // The index reads below reach up to 99, so a wrong size has to end the test here.
  ASSERT_EQ(fixed->tasks.size(), 100u);
  // The neighbour before the replaced task, the task itself and the last one together show that
  // nothing was dropped or shifted.
  EXPECT_EQ(fixed->tasks[56].id, "t56");
  EXPECT_EQ(fixed->tasks[57].id, "42");
  EXPECT_EQ(fixed->tasks[99].id, "t99");
}

// Records what the decoder hands over, as owned copies, and whether "today" came before every task.
class RecordingSink : public TaskViewSink {
 public:
  // Counts the calls instead of setting a flag, so that a second start for one document is noticed
  // too.
  void start(std::string_view today, std::size_t taskCount) override {
    ++starts;
    // The view brings its own length, so a today that contains a NUL is copied whole.
    list.today.assign(today);
    announcedCount = taskCount;
  }
  // Judges the order at the moment of the call, since afterwards the recorded list no longer shows
  // whether start came first. Appending keeps the tasks in the order they were handed over.
  void task(const TaskView& view) override {
    if (starts == 0) taskBeforeStart = true;
    view.appendTo(list.tasks);
  }

  // Filled by both callbacks, today from start and the tasks one by one, until it can be compared
  // with the result of decodeTaskList.
  TaskList list;
  std::size_t announcedCount = 0;
  int starts = 0;
  // Stays true once set, even if start is called later.
  bool taskBeforeStart = false;
};

// The view decoder follows decodeTaskList's rules: the same verdict, the same tasks in the same order.
TEST(TaskDecoderTest, ViewsMatchTheDecodedList) {
  struct Row {
    const char* name;
    std::string body;
  };
  // There is no expected column: decodeTaskList gives the verdict and the list. The first four
  // rows are accepted and the last three rejected. With today after the tasks in the text, the
  // decoder still has to announce it before handing over a task.
  const Row rows[] = {
      {"empty task list", R"({"tasks": [], "today": "2026-12-16"})"},
      {"today after the tasks",
       R"({"tasks": [{"id": "a", "title": "A", "date": "2026-12-15", "db": "", "priority": null},
           {"id": "b", "title": "B é", "date": null, "priority": "High"}], "today": "2026-12-16"})"},
      {"duplicate members",
       R"({"today": "x", "tasks": [{"id": 1, "id": "a", "title": "A", "date": "d", "date": null}]})"},
      {"escaped NUL",
       R"({"tasks": [{"id": "a\u0000b", "title": "\u0000", "priority": "p\u0000"}], "today": "x\u0000"})"},
      {"bad task after good ones",
       R"({"tasks": [{"id": "a", "title": "A"}, {"id": "b", "title": "B"}, {"id": "c", "title": 3}], "today": "x"})"},
      {"today is a number", R"({"tasks": [{"id": "a", "title": "A"}], "today": 1})"},
      {"not JSON", "{"},
  };
  for (const auto& [name, body] : rows) {
    const std::optional<TaskList> expected = decodeTaskList(body);
    // A new sink for each row, because its counters and list accumulate and are never reset.
    RecordingSink sink;
    const bool accepted = decodeTaskViews(body, sink);
    EXPECT_EQ(accepted, expected.has_value()) << name;
    // Checked for rejected documents as well: a task may not arrive ahead of start even when the
    // document turns out bad.
    EXPECT_FALSE(sink.taskBeforeStart) << name;
    // What the sink received from a rejected document is not compared. Testing expected as well
    // keeps the dereferences below valid when the two verdicts differ, since the EXPECT above does
    // not stop the test.
    if (!accepted || !expected) continue;
    EXPECT_EQ(sink.starts, 1) << name;
    // The count given in start has to equal the number of tasks in the list, not merely bound it.
    EXPECT_EQ(sink.announcedCount, expected->tasks.size()) << name;
    EXPECT_EQ(sink.list, *expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
