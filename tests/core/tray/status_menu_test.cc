/*
 * Checks the tray's status menu as plain data: the star title, the header, the text of each task
 * entry, the built menu, the tooltip, and the shorter menu derived for the window. The text
 * functions are tested with tables of rows, and the build tests then check how those texts end up
 * in buildStatusMenu. Small helpers make the expected entries, so whole vectors can be compared,
 * order included. The last test feeds built menus to windowTasksMenu, so a change of title or
 * order shows up in several tests.
 */
#include "tray/status_menu.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "menu_lookup.h"

namespace tidewick {
namespace {

// The last two fields stay empty, so tests using this helper depend on id, title and date alone;
// tests that need the other two write out a Task in full.
Task makeTask(std::string id, std::string title, std::optional<std::string> date) {
  return Task{std::move(id), std::move(title), std::move(date), std::nullopt, std::nullopt};
}

// Counts pieces, not bytes: an 18-byte emoji cluster taken 60 times gives 1080 bytes, but still 60
// user-perceived characters.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Fields not set here keep their MenuEntry defaults, so an entry with a check box, a key or a
// submenu has to set them after this call.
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
  login.checkable = true;
  login.checked = loginChecked;
  MenuEntry quit = entry("Quit Tidewick", MenuAction::Terminate);
  quit.keyEquivalent = "<Primary>q";
  // The order is part of the check, since callers append this list to the expected menu and
  // compare whole vectors. The key label is written into the first title, so callers must build
  // their menu with "Alt+Space". These are also the six entries counted in the size check of the
  // 25-task test.
  return {separatorEntry(),
          entry("Open Tidewick  (Alt+Space)", MenuAction::Show),
          entry("Refresh tasks", MenuAction::RefreshNow),
          login,
          separatorEntry(),
          quit};
}

// The star alone for nothing due, otherwise the star, one space and the plain decimal count; the width guide holds
// the star and two digits whatever the count.
TEST(StatusTitleTest, ShowsStarAndCount) {
  struct Row {
    const char* name;
    std::size_t count;
    const char* title;
  };
  const Row rows[] = {
      {"nothing due", 0, "\u2726"},
      {"one", 1, "\u2726 1"},
      {"three", 3, "\u2726 3"},
      {"no leading zero", 10, "\u2726 10"},
      {"thirty, more than the menu lists", 30, "\u2726 30"},
      {"no grouping", 12345, "\u2726 12345"},
  };
  for (const auto& [name, count, title] : rows) {
    // The second member is the same for each row, so the guide must not follow the count: even
    // 12345, wider than two digits, keeps it.
    EXPECT_EQ(statusTitle(count), (StatusTitle{title, "\u2726 99"})) << name;
  }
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

// Entry title: "k. " + title on one line (over 60 user-perceived characters: first 58 + "…") + "  (late)" when the
// date sorts strictly before today, a missing date or today counting as "".
TEST(StatusMenuTaskTitleTest, CutsByGraphemesAndMarksLateTasks) {
  // Three emoji held together by two U+200D joiners: five code points in 18 bytes. Sixty of them
  // are 300 code points, so a limit counted in code points or bytes would cut the row that must
  // stay whole.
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
  // Dates in this form sort as text in the same order as in the calendar, so comparing strings is
  // enough for these rows.
  const std::optional<std::string> today = "2026-03-10";
  // An undated task is late once today is known, because "" sorts before "2026-03-10", while
  // nothing sorts before a missing today. In the decomposed row the raw bytes would put "e" plus
  // accent before the composed letter, so the two forms must compare as equal. For the cut, 30
  // letters, "\r\n" and 29 letters make 60 only if the pair counts as one; 58 letters and three
  // "\n" make 61 and are cut. The late mark follows the cut text and does not count towards the
  // 60.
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
      {"markup and mnemonics kept literally", 14, "a_b &amp; <i>", std::nullopt, std::nullopt, "14. a_b &amp; <i>"},
      {"line breaks and tabs shown as spaces", 15, "Call Anna\r\nabout\tit\u2028now", "2026-03-01", today,
       "15. Call Anna about it now  (late)"},
      {"a line break is one character of the cut", 16, repeat("a", 30) + "\r\n" + repeat("b", 29), std::nullopt,
       std::nullopt, "16. " + repeat("a", 30) + " " + repeat("b", 29)},
      {"breaks beyond the cut are cut away", 17, repeat("c", 58) + "\n\n\n", std::nullopt, std::nullopt,
       "17. " + repeat("c", 58) + "…"},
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

  // Seven entries in all: the header and the six commands, with a single separator between them
  // although no task entries are there.
  EXPECT_EQ(buildStatusMenu({}, "2026-03-10", false, "Alt+Space"), expected);
}

// "Open at login" is the one check box, ticked as the login item is enabled; only Quit has a key equivalent.
TEST(StatusMenuBuildTest, LoginCheckMarkFollowsEnabledState) {
  const std::vector<Task> tasks = {makeTask("t", "Task", "2026-03-10")};
  for (const bool enabled : {true, false}) {
    const std::vector<MenuEntry> menu = buildStatusMenu(tasks, "2026-03-10", enabled, "Alt+Space");
    // This pointer is compared by address further down, so it has to point into menu itself and
    // not to a copy.
    const MenuEntry* login = entryFor(menu, MenuAction::ToggleLogin);
    ASSERT_NE(login, nullptr) << enabled;
    EXPECT_EQ(login->title, "Open at login") << enabled;
    EXPECT_TRUE(login->checkable) << enabled;
    EXPECT_EQ(login->checked, enabled) << enabled;
    const MenuEntry* quit = entryFor(menu, MenuAction::Terminate);
    ASSERT_NE(quit, nullptr) << enabled;
    EXPECT_EQ(quit->keyEquivalent, "<Primary>q") << enabled;
    // Gathers the top level and one level of submenus, which is as deep as the expected menus go.
    // The pointers stay valid because menu is const and outlives them.
    std::vector<const MenuEntry*> all;
    for (const MenuEntry& top : menu) {
      all.push_back(&top);
      for (const MenuEntry& child : top.submenu) all.push_back(&child);
    }
    for (const MenuEntry* other : all) {
      if (other == login) continue;
      EXPECT_FALSE(other->checkable) << enabled << " " << other->title;
      EXPECT_FALSE(other->checked) << enabled << " " << other->title;
      // Quit is excused from the key check alone; the two checks above hold for it as well.
      if (other != quit) {
        EXPECT_EQ(other->keyEquivalent, "") << enabled << " " << other->title;
      }
    }
  }
}

TEST(StatusMenuBuildTest, TaskEntriesCarryCopiesOfTheirTasks) {
  std::vector<Task> tasks = {
      Task{"t1", "Send invoice", "2026-03-09", "work", "high"},
      Task{"t2", "Call Ana", "2026-03-10", std::nullopt, std::nullopt},
  };
  const std::vector<MenuEntry> menu = buildStatusMenu(tasks, "2026-03-10", true, "Alt+Space");
  // A refresh after the build must not change what the entries carry.
  const std::vector<Task> original = tasks;
  // original has to be taken before these two lines, since the expected entries are built from it.
  // A menu that referred to tasks instead of holding copies could not be relied on to match after
  // them.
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
    // The task's own entry has no action and carries no task; its two children do, with Go first.
    MenuEntry taskEntry = entry(titles[k], MenuAction::None);
    taskEntry.submenu = {go, done};
    expected.push_back(taskEntry);
  }
  for (const MenuEntry& command : commandEntries(true)) expected.push_back(command);

  EXPECT_EQ(menu, expected);
}

TEST(StatusMenuBuildTest, ListsAtMost25TasksButCountsAll) {
  std::vector<Task> tasks;
  // The date equals the today passed below, so no title gets the late mark and the lookups can use
  // plain titles such as "7. T7".
  for (int i = 1; i <= 30; ++i) tasks.push_back(makeTask("id" + std::to_string(i), "T" + std::to_string(i), "d"));
  const std::vector<MenuEntry> menu = buildStatusMenu(tasks, "d", false, "Alt+Space");

  // One header, 25 task entries and six commands make 32 entries for 30 tasks, while the header
  // still says 30.
  ASSERT_EQ(menu.size(), 1u + 25u + 6u);
  EXPECT_EQ(menu.front().title, "Today: 30 tasks");
  for (std::size_t k = 1; k <= 25; ++k) {
    // k is the number shown, counted from 1, while tasks is indexed from 0: entry "7. T7" must
    // carry tasks[6].
    const MenuEntry* taskEntry = entryTitled(menu, std::to_string(k) + ". T" + std::to_string(k));
    ASSERT_NE(taskEntry, nullptr) << "entry " << k;
    ASSERT_EQ(taskEntry->submenu.size(), 2u) << "entry " << k;
    const MenuEntry* go = entryFor(taskEntry->submenu, MenuAction::GoTask);
    const MenuEntry* done = entryFor(taskEntry->submenu, MenuAction::DoneTask);
    ASSERT_TRUE(go && done) << "entry " << k;
    EXPECT_EQ(go->carriedTask, tasks[k - 1]) << "entry " << k;
    EXPECT_EQ(done->carriedTask, tasks[k - 1]) << "entry " << k;
  }
  EXPECT_EQ(entryTitled(menu, "26. T26"), nullptr);
  // The commands follow the last task entry, after a separator.
  const auto show =
      std::find_if(menu.begin(), menu.end(), [](const MenuEntry& e) { return e.action == MenuAction::Show; });
  // In the expected layout Show is at index 27, the separator at 26 and the last listed task at
  // 25, so stepping back two stays inside the menu.
  ASSERT_NE(show, menu.end());
  EXPECT_EQ(show->title, "Open Tidewick  (Alt+Space)");
  EXPECT_TRUE(std::prev(show)->separator);
  EXPECT_EQ(std::prev(show, 2)->title, "25. T25");
}

// "Open Tidewick" and the tooltip name the hot key the user chose, as the key's label; with no hot key, neither
// names a key.
TEST(StatusMenuBuildTest, OpenEntryAndTooltipNameTheChosenKey) {
  struct Row {
    const char* name;
    const char* label;
    const char* openTitle;
    const char* tooltip;
  };
  // Without a hot key the two spaces and the brackets go too, so the title ends right after the
  // name.
  const Row rows[] = {
      {"the default key", "Alt+Space", "Open Tidewick  (Alt+Space)",
       "Tidewick: today's tasks (Alt+Space opens the app)"},
      {"a chosen key", "Ctrl+Alt+Space", "Open Tidewick  (Ctrl+Alt+Space)",
       "Tidewick: today's tasks (Ctrl+Alt+Space opens the app)"},
      {"no hot key", "", "Open Tidewick", "Tidewick: today's tasks"},
  };
  for (const auto& [name, label, openTitle, tooltip] : rows) {
    const std::vector<MenuEntry> menu = buildStatusMenu({}, "2026-03-10", false, label);
    const MenuEntry* open = entryFor(menu, MenuAction::Show);
    ASSERT_NE(open, nullptr) << name;
    EXPECT_EQ(open->title, openTitle) << name;
    EXPECT_EQ(statusTooltip(label), tooltip) << name;
  }
}

// The window's menu: the status menu's entries as they are (titles, marks, submenus and the tasks they carry), in
// the same order, less "Open Tidewick" and "Quit Tidewick", and less the separators left leading, trailing or
// doubled by their going.
TEST(WindowTasksMenuTest, IsTheStatusMenuWithoutTheWindowsOwnCommands) {
  const Task late{"t1", "Send_invoice <b>", "2026-03-09", "work", "high"};
  const Task due{"t2", "Call Ana", "2026-03-10", std::nullopt, std::nullopt};
  auto taskEntry = [](const char* title, const Task& task) {
    MenuEntry go = entry("Go: start it with Vesk", MenuAction::GoTask);
    go.carriedTask = task;
    MenuEntry done = entry("Mark done", MenuAction::DoneTask);
    done.carriedTask = task;
    MenuEntry top = entry(title, MenuAction::None);
    top.submenu = {go, done};
    return top;
  };
  auto header = [](const char* title) {
    MenuEntry e = entry(title, MenuAction::None);
    e.enabled = false;
    return e;
  };
  auto login = [](bool checked) {
    MenuEntry e = entry("Open at login", MenuAction::ToggleLogin);
    e.checkable = true;
    e.checked = checked;
    return e;
  };
  const MenuEntry show = entry("Open Tidewick  (Alt+Space)", MenuAction::Show);
  // The key equivalent is left out because this entry appears in the inputs only and is dropped
  // from the result.
  const MenuEntry quit = entry("Quit Tidewick", MenuAction::Terminate);
  const MenuEntry refresh = entry("Refresh tasks", MenuAction::RefreshNow);
  const MenuEntry line = separatorEntry();

  struct Row {
    const char* name;
    std::vector<MenuEntry> statusMenu;
    std::vector<MenuEntry> expected;
  };
  // The first two rows take a real menu from buildStatusMenu; the others are made by hand to reach
  // single cases. With nothing due, taking out Show and Quit leaves header, separator, refresh,
  // login, separator, and the trailing separator goes. In show, separator, quit the separator ends
  // up with nothing on either side, so the result is empty.
  const Row rows[] = {
      {"two tasks, login enabled",
       buildStatusMenu({late, due}, "2026-03-10", true, "Alt+Space"),
       {header("Today: 2 tasks"), taskEntry("1. Send_invoice <b>  (late)", late), taskEntry("2. Call Ana", due), line,
        refresh, login(true)}},
      {"nothing due, login disabled",
       buildStatusMenu({}, "2026-03-10", false, "Alt+Space"),
       {header("Today: nothing due \U0001F389"), line, refresh, login(false)}},
      {"separators on both sides of a left-out entry become one",
       {refresh, line, show, line, login(false)},
       {refresh, line, login(false)}},
      {"a separator left first goes", {show, line, refresh}, {refresh}},
      {"a separator left last goes", {refresh, line, quit}, {refresh}},
      {"only the window's own commands", {show, line, quit}, {}},
      {"nothing", {}, {}},
  };
  for (const auto& [name, statusMenu, expected] : rows) {
    EXPECT_EQ(windowTasksMenu(statusMenu), expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
