/*
 * Checks the status menu as plain data: the header line, the title of a task entry, and the whole
 * list that buildStatusMenu returns. Two tests feed tables of rows to the title functions; the
 * others build a menu and compare it, either by position or against one expected vector. The
 * helpers put together the expected entries, and commandEntries supplies the six that close the
 * menu. Today's date is passed in as text, so no result depends on the clock.
 */
#include "tray/status_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tidewick {
namespace {

Task makeTask(std::string id, std::string title, std::optional<std::string> date) {
  return Task{std::move(id), std::move(title), std::move(date), std::nullopt, std::nullopt};
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Fields not set here keep MenuEntry's defaults. The tests compare whole entries, so a wrongly set
// check mark, shortcut or submenu also fails them.
MenuEntry entry(std::string title, MenuAction action) {
  MenuEntry e;
  e.title = std::move(title);
  e.action = action;
  return e;
}

MenuEntry separatorEntry() {
  MenuEntry e;
  e.separator = true;
  return e;
}

// The fixed entries below the task entries, with the check mark of "Open at login" as given.
std::vector<MenuEntry> commandEntries(bool loginChecked) {
  MenuEntry login = entry("Open at login", MenuAction::ToggleLogin);
  login.checked = loginChecked;
  MenuEntry quit = entry("Quit Tidewick", MenuAction::Terminate);
  quit.keyEquivalent = "q";
  return {separatorEntry(),
          entry("Open Tidewick  (⌥Space)", MenuAction::Show),
          entry("Refresh tasks", MenuAction::RefreshNow),
          login,
          separatorEntry(),
          quit};
}

// Header: "nothing due" for none, otherwise the full count with "task" in the singular for exactly one.
TEST(StatusMenuHeaderTest, CountsAllTasks) {
  struct Row {
    const char* name;
    std::size_t count;
    const char* expected;
  };
  const Row rows[] = {
      {"none", 0, "Today: nothing due \U0001F389"},
      {"one", 1, "Today: 1 task"},
      {"two", 2, "Today: 2 tasks"},
      {"ten", 10, "Today: 10 tasks"},
      {"no grouping", 1234, "Today: 1234 tasks"},
  };
  for (const auto& [name, count, expected] : rows) {
    EXPECT_EQ(menuHeaderTitle(count), expected) << name;
  }
}

// Entry title: "k. " + title (over 60 user-perceived characters: first 58 + "…") + "  (late)" when the date sorts
// strictly before today, a missing date or today counting as "".
TEST(StatusMenuTaskTitleTest, CutsByGraphemesAndMarksLateTasks) {
  // Three emoji joined by two U+200D: five code points and 18 bytes in UTF-8. A cut that counted
  // bytes or code points would shorten 60 of these, which must stay whole.
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one user-perceived character
  const std::string eAcute = "e\u0301";                                     // one user-perceived character
  struct Row {
    const char* name;
    std::size_t number;
    std::string title;
    std::optional<std::string> date;
    std::optional<std::string> today;
    std::string expected;
  };
  const std::optional<std::string> today = "2026-03-10";
  // The late rows follow from plain ordering with "" for a missing value: "" sorts before
  // "2026-03-10", so an undated task is late, while "2026-03-09" does not sort before "", so
  // without a today nothing is. The decomposed-date row needs more than a byte comparison: "e"
  // (0x65) is below the first byte of U+00E9 (0xC3) and would count as late, yet the two texts are
  // canonically equal.
  const Row rows[] = {
      {"dated today is not late", 1, "Send invoice", "2026-03-10", today, "1. Send invoice"},
      {"dated yesterday is late", 3, "Send invoice", "2026-03-09", today, "3. Send invoice  (late)"},
      {"dated last year is late", 2, "Old", "2025-12-31", today, "2. Old  (late)"},
      {"dated after today is not late", 2, "Soon", "2026-03-11", today, "2. Soon"},
      {"no date with a known today is late", 4, "Undated", std::nullopt, today, "4. Undated  (late)"},
      {"no today is never late", 5, "Dated", "2026-03-09", std::nullopt, "5. Dated"},
      {"neither date nor today", 6, "Bare", std::nullopt, std::nullopt, "6. Bare"},
      {"decomposed date equals composed today", 7, "T", "e\u0301", "\u00e9", "7. T"},
      {"60 characters kept whole", 8, repeat("a", 60), std::nullopt, std::nullopt, "8. " + repeat("a", 60)},
      {"61 characters cut to 58 and ellipsis", 9, repeat("a", 61), std::nullopt, std::nullopt,
       "9. " + repeat("a", 58) + "…"},
      {"60 emoji clusters kept whole", 10, repeat(family, 60), std::nullopt, std::nullopt, "10. " + repeat(family, 60)},
      {"61 emoji clusters cut between clusters", 11, repeat(family, 61), std::nullopt, std::nullopt,
       "11. " + repeat(family, 58) + "…"},
      {"combining marks stay with their letter", 12, repeat(eAcute, 61), std::nullopt, std::nullopt,
       "12. " + repeat(eAcute, 58) + "…"},
      {"cut title still marked late", 13, repeat("b", 70), "2026-03-01", today, "13. " + repeat("b", 58) + "…  (late)"},
      {"title kept literally", 14, "a_b &amp; <i>\nnext\t", std::nullopt, std::nullopt, "14. a_b &amp; <i>\nnext\t"},
  };
  for (const auto& [name, number, title, date, todayText, expected] : rows) {
    EXPECT_EQ(taskEntryTitle(number, makeTask("id", title, date), todayText), expected) << name;
  }
}

TEST(StatusMenuBuildTest, EmptyListHasHeaderAndCommandsOnly) {
  MenuEntry header;
  header.title = "Today: nothing due \U0001F389";
  header.enabled = false;
  std::vector<MenuEntry> expected = {header};
  for (const MenuEntry& command : commandEntries(false)) expected.push_back(command);

  EXPECT_EQ(buildStatusMenu({}, "2026-03-10", false), expected);
}

TEST(StatusMenuBuildTest, LoginCheckMarkFollowsEnabledState) {
  for (const bool enabled : {true, false}) {
    const std::vector<MenuEntry> menu = buildStatusMenu({}, std::nullopt, enabled);
    // One header plus six commands. The assertion stops the test before the indexing below could
    // run past a shorter menu; the login entry is at 4, after the header, a separator, "Open
    // Tidewick" and "Refresh tasks".
    ASSERT_EQ(menu.size(), 7u) << enabled;
    EXPECT_EQ(menu[4].title, "Open at login") << enabled;
    EXPECT_EQ(menu[4].checked, enabled) << enabled;
    for (std::size_t i = 0; i < menu.size(); ++i) {
      if (i != 4) {
        EXPECT_FALSE(menu[i].checked) << enabled << " entry " << i;
      }
    }
  }
}

TEST(StatusMenuBuildTest, TaskEntriesCarryCopiesOfTheirTasks) {
  std::vector<Task> tasks = {
      Task{"t1", "Send invoice", "2026-03-09", "work", "high"},
      Task{"t2", "Call Ana", "2026-03-10", std::nullopt, std::nullopt},
  };
  const std::vector<MenuEntry> menu = buildStatusMenu(tasks, "2026-03-10", true);
  // A refresh after the build must not change what the entries carry.
  const std::vector<Task> original = tasks;
  // Changing a title and then destroying the vector catches entries that refer to the caller's
  // tasks instead of holding their own; the expectations are built from the copy made just before.
  tasks[0].title = "changed";
  tasks.clear();

  std::vector<MenuEntry> expected;
  MenuEntry header;
  header.title = "Today: 2 tasks";
  header.enabled = false;
  expected.push_back(header);
  const char* titles[] = {"1. Send invoice  (late)", "2. Call Ana"};
  for (std::size_t k = 0; k < 2; ++k) {
    MenuEntry go = entry("Go: start it with Vesk", MenuAction::GoTask);
    go.carriedTask = original[k];
    MenuEntry done = entry("Mark done", MenuAction::DoneTask);
    done.carriedTask = original[k];
    MenuEntry taskEntry = entry(titles[k], MenuAction::None);
    // The order matters to the comparison: "Go" first, then "Mark done". The parent entry itself
    // has no action and carries no task.
    taskEntry.submenu = {go, done};
    expected.push_back(taskEntry);
  }
  for (const MenuEntry& command : commandEntries(true)) expected.push_back(command);

  EXPECT_EQ(menu, expected);
}

TEST(StatusMenuBuildTest, ListsAtMost25TasksButCountsAll) {
  std::vector<Task> tasks;
  // Date and today are both the text "d", so no title gets the late suffix and the expected titles
  // stay simple.
  for (int i = 1; i <= 30; ++i) tasks.push_back(makeTask("id" + std::to_string(i), "T" + std::to_string(i), "d"));
  const std::vector<MenuEntry> menu = buildStatusMenu(tasks, "d", false);

  ASSERT_EQ(menu.size(), 1u + 25u + 6u);
  EXPECT_EQ(menu[0].title, "Today: 30 tasks");
  // The header takes index 0, so menu index and printed number agree: entry k is titled "k. Tk"
  // and carries tasks[k - 1].
  for (std::size_t k = 1; k <= 25; ++k) {
    const MenuEntry& taskEntry = menu[k];
    EXPECT_EQ(taskEntry.title, std::to_string(k) + ". T" + std::to_string(k)) << "entry " << k;
    ASSERT_EQ(taskEntry.submenu.size(), 2u) << "entry " << k;
    EXPECT_EQ(taskEntry.submenu[0].carriedTask, tasks[k - 1]) << "entry " << k;
    EXPECT_EQ(taskEntry.submenu[1].carriedTask, tasks[k - 1]) << "entry " << k;
  }
  // The separator follows the 25th task directly, so nothing in the menu stands for the five tasks
  // left out; the header's count of 30 is what tells of them.
  EXPECT_TRUE(menu[26].separator);
  EXPECT_EQ(menu[27].title, "Open Tidewick  (⌥Space)");
}

}  // namespace
}  // namespace tidewick
