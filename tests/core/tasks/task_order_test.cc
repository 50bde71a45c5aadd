/*
 * Checks the order in which tasks are listed: a rank read from the priority text, then the date,
 * then the position the task already had. The tests build up from the rank alone, through the
 * comparison of two tasks, to sorting whole lists and finally to the index order computed from
 * bare keys. The mixed-data sorting test takes std::stable_sort with orderedBefore as its
 * reference, so its result means something only while the pairwise table above it holds.
 */
#include "tasks/task_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tidewick {
namespace {

// Takes priority before date, while the braces below fill the date third and the priority last.
// Both are optional strings, so swapped arguments still compile and only show up as wrong ranks.
Task task(std::string id, std::optional<std::string> priority, std::optional<std::string> date) {
  return {std::move(id), "Title " + id, std::move(date), std::nullopt, std::move(priority)};
}

// Reduces a list to its ids so that orders can be compared and printed briefly. This shows the
// full order only when the ids within a list are distinct.
std::vector<std::string> idsOf(const std::vector<Task>& tasks) {
  std::vector<std::string> ids;
  for (const Task& t : tasks) ids.push_back(t.id);
  return ids;
}

// Rank from keywords in the lower-cased priority: "today"/"must" 0, then "high" 1 unless "not" appears, else 2.
TEST(PriorityRankTest, ReadsKeywordsInLowerCasedText) {
  struct Row {
    const char* name;
    std::optional<std::string> priority;
    int rank;
  };
  const Row rows[] = {
      {"no priority", std::nullopt, 2},
      {"empty priority", "", 2},
      {"Highest", "Highest", 1},
      {"high", "high", 1},
      {"HIGH", "HIGH", 1},
      {"Must do", "Must do", 0},
      {"Due TODAY", "Due TODAY", 0},
      {"Not high", "Not high", 2},
      {"high - not urgent", "high - not urgent", 2},
      {"nothing high", "nothing high", 2},
      {"Must not: must wins over not", "Must not", 0},
      {"today beats not", "not today", 0},
      {"Low", "Low", 2},
      {"keyword inside a word", "mustard", 0},
      {"non-ASCII text still lower-cased", "\u00c9T\u00c9 HIGH", 1},
      {"dotted capital I lowers to i plus a mark", "H\u0130GH", 2},
  };
  for (const auto& [name, priority, rank] : rows) {
    EXPECT_EQ(priorityRank(task("x", priority, std::nullopt)), rank) << name;
  }
}

TEST(OrderedBeforeTest, RankFirstThenDateInTextOrder) {
  struct Row {
    const char* name;
    Task a;
    Task b;
    // Both directions are stated because a tie is false in both. With one direction alone, a tie
    // would look the same as "comes after".
    bool aBeforeB;
    bool bBeforeA;
  };
  // Dates are compared as text, not as calendar days, hence rows such as "0" or an accented word.
  // The last row matters for sorting: std::stable_sort requires a comparison that is false for an
  // element against itself.
  const Row rows[] = {
      {"rank 0 today before rank 1 a week earlier", task("a", "must", "2026-12-16"), task("b", "High", "2026-12-09"),
       true, false},
      {"same rank, earlier date first", task("a", "Low", "2026-12-01"), task("b", std::nullopt, "2026-12-02"), true,
       false},
      {"same rank and date: neither", task("a", "must", "2026-12-16"), task("b", "TODAY", "2026-12-16"), false, false},
      {"absent date before any non-empty date", task("a", std::nullopt, std::nullopt), task("b", std::nullopt, "0"),
       true, false},
      {"absent date ties with empty date", task("a", "high", std::nullopt), task("b", "high", ""), false, false},
      {"proper prefix first", task("a", "high", "2026-12-1"), task("b", "high", "2026-12-16"), true, false},
      {"composed and decomposed dates tie", task("a", "high", "\u00e9t\u00e9"), task("b", "high", "e\u0301te\u0301"),
       false, false},
      {"a task is not before itself", task("a", "must", "2026-12-16"), task("a", "must", "2026-12-16"), false, false},
  };
  for (const auto& [name, a, b, aBeforeB, bBeforeA] : rows) {
    EXPECT_EQ(orderedBefore(a, b), aBeforeB) << name;
    EXPECT_EQ(orderedBefore(b, a), bBeforeA) << name;
  }
}

// The worked example: rank decides, then date, then the document's order.
TEST(SortTasksTest, OrdersTheWorkedExample) {
  // The ranks are 2, 1, 0, 0, 2 in input order. "fourth" passes "third" within rank 0 because
  // 2026-12-14 is earlier than 2026-12-16; "first" and "fifth" tie on rank 2 and 2026-12-15, so
  // they stay in input order.
  std::vector<Task> tasks = {
      task("first", std::nullopt, "2026-12-15"), task("second", "High", "2026-12-16"),
      task("third", "must", "2026-12-16"),       task("fourth", "Due today", "2026-12-14"),
      task("fifth", "Low", "2026-12-15"),
  };
  sortTasks(tasks);
  EXPECT_EQ(idsOf(tasks), (std::vector<std::string>{"fourth", "third", "second", "first", "fifth"}));
}

TEST(SortTasksTest, KeepsInputOrderAmongEqualsAndSmallLists) {
  struct Row {
    const char* name;
    std::vector<Task> input;
    std::vector<std::string> expected;
  };
  // Ids in the tie row run b, a, c on purpose: a sort that fell back on the id would give a, b, c
  // and fail.
  const Row rows[] = {
      {"empty", {}, {}},
      {"one task", {task("only", "High", "2026-12-16")}, {"only"}},
      {"equal rank and date keep input order",
       {task("b", "must", "2026-12-16"), task("a", "TODAY", "2026-12-16"), task("c", "Must", "2026-12-16")},
       {"b", "a", "c"}},
      {"already sorted stays",
       {task("a", "must", "2026-12-01"), task("b", "high", std::nullopt), task("c", "high", "2026-12-02"),
        task("d", std::nullopt, "2026-12-01"), task("e", "low", "2026-12-01")},
       {"a", "b", "c", "d", "e"}},
      {"reverse order reversed",
       {task("c", std::nullopt, "2026-12-03"), task("b", "high", "2026-12-02"), task("a", "must", "2026-12-01")},
       {"a", "b", "c"}},
  };
  for (const auto& [name, input, expected] : rows) {
    // Sorting happens in place, so a copy is sorted and the row's input stays available for the
    // comparison of whole tasks below.
    std::vector<Task> tasks = input;
    sortTasks(tasks);
    EXPECT_EQ(idsOf(tasks), expected) << name;
    // The tasks travel whole, not only their ids.
    std::vector<Task> byId = tasks;
    std::vector<Task> inputById = input;
    // Putting both lists in id order takes the position out of the comparison. What remains is
    // whether each id still has its own title, date and priority; ids are unique within a row, so
    // the pairing is unambiguous.
    const auto idLess = [](const Task& x, const Task& y) { return x.id < y.id; };
    std::stable_sort(byId.begin(), byId.end(), idLess);
    std::stable_sort(inputById.begin(), inputById.end(), idLess);
    EXPECT_EQ(byId, inputById) << name;
  }
}

// sortTasks works on precomputed keys; it must give exactly the order of a stable sort by orderedBefore, also
// where raw bytes and composed forms disagree ("e" + U+0301 is before "f" as bytes, but "é" is after it), where a
// date is a proper prefix of another, and for dates longer than 16 bytes.
TEST(SortTasksTest, MatchesStableSortByOrderedBefore) {
  using namespace std::string_literals;
  const std::vector<std::optional<std::string>> priorities = {
      std::nullopt, "", "High", "must", "Due today", "not high", "Low", "\u00c9T\u00c9 HIGH", "M\u00dcST"};
  // "x" and "x\0" would look equal in a key merely padded with zero bytes, so their lengths have
  // to count too. The s suffix keeps those NULs in the strings. U+212B and U+00C5 compose to the
  // same character and must tie.
  const std::vector<std::optional<std::string>> shortDates = {
      std::nullopt, "",        "2026-12-16",      "2026-12-1", "2026-11-30", "e\u0301", "\u00e9", "f",
      "\u212b",     "\u00c5",  "\U0001F600",      "\uff61",    "x",          "x\0"s,    "x\0y"s,  "0123456789abcdef",
      "20261216",   "2026121", "2026-12-16 09:3", "\xff"};
  std::vector<std::optional<std::string>> longDates = shortDates;
  longDates.push_back("2026-12-16T09:30:00Z");
  longDates.push_back("2026-12-16T09:30:00");
  struct Row {
    const char* name;
    // A reference, so both date lists have to outlive the rows; they are locals of the same test,
    // declared earlier.
    const std::vector<std::optional<std::string>>& dates;
  };
  const Row rows[] = {{"dates of up to 16 bytes", shortDates}, {"some dates longer than 16 bytes", longDates}};
  for (const auto& [name, dates] : rows) {
    std::vector<Task> tasks;
    // With 20 dates, a step of 5 alone would reach only four of them; i / 11 shifts the start
    // after every eleven tasks and brings in the others. Three ranks times at most 22 dates give
    // at most 66 combinations for 150 tasks, so ties are certain and stability is really tested.
    for (std::size_t i = 0; i < 150; ++i) {
      tasks.push_back(task("t" + std::to_string(i), priorities[(i * 7) % priorities.size()],
                           dates[(i * 5 + i / 11) % dates.size()]));
    }
    std::vector<Task> expected = tasks;
    // The ids t0 to t149 are unique, so equal id lists below mean the same order, including among
    // ties.
    std::stable_sort(expected.begin(), expected.end(), orderedBefore);
    sortTasks(tasks);
    EXPECT_EQ(idsOf(tasks), idsOf(expected)) << name;
  }
}

// displayOrder on keys that are already composed: rank, then date bytes (unsigned, a proper prefix first), then
// the given position. Dates of 8 and 16 bytes sit at the edges of how the keys are packed.
TEST(DisplayOrderTest, OrdersByRankThenDateBytesStably) {
  using namespace std::string_literals;
  struct Row {
    const char* name;
    std::vector<OrderKey> keys;
    // Positions in keys, listed in display order, not the place each key ends up at: {1, 2, 0}
    // says that the key at index 1 is shown first.
    std::vector<std::uint32_t> expected;
  };
  // The suffix makes this a ten-character string ending in NUL; read as a C string it would end
  // before the NUL and equal "2026-12-1".
  const std::string nul = "2026-12-1\0"s;
  // In the eight-byte row, "202612150" continues "20261215" and so falls between it and
  // "20261216", giving 2, 1, 3, 0. In the high-byte row, 0xC3 follows "z" (0x7A) only when bytes
  // compare as unsigned; as a signed char it would be negative and come first.
  const Row rows[] = {
      {"empty", {}, {}},
      {"one", {{2, "2026-12-16"}}, {0}},
      {"rank before date", {{2, "2026-01-01"}, {0, "2026-12-31"}, {1, "2026-06-01"}}, {1, 2, 0}},
      {"date bytes within a rank", {{1, "2026-12-16"}, {1, "2026-12-02"}, {1, "2026-11-30"}}, {2, 1, 0}},
      {"equal keys keep their positions", {{0, "d"}, {0, "d"}, {0, "c"}, {0, "d"}}, {2, 0, 1, 3}},
      {"proper prefix first", {{2, "2026-12-16"}, {2, "2026-12-1"}, {2, ""}}, {2, 1, 0}},
      {"embedded NUL after the prefix", {{2, nul}, {2, "2026-12-1"}}, {1, 0}},
      {"high bytes after ASCII", {{2, "\xc3\xa9"}, {2, "z"}}, {1, 0}},
      {"eight-byte dates", {{2, "20261216"}, {2, "20261215"}, {2, "2026121"}, {2, "202612150"}}, {2, 1, 3, 0}},
      {"sixteen-byte dates", {{2, "2026-12-16 09:31"}, {2, "2026-12-16 09:30"}, {2, "2026-12-16 09:3"}}, {2, 1, 0}},
      {"a date longer than sixteen bytes",
       {{2, "2026-12-16T09:30:01Z"}, {2, "2026-12-16T09:30:00Z"}, {1, "2027"}, {2, "2026-12-16"}},
       {2, 3, 1, 0}},
  };
  for (const auto& [name, keys, expected] : rows) {
    EXPECT_EQ(displayOrder(keys), expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
