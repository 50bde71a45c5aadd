/*
 * Checks when a menu has to be redrawn by playing sequences of events against a DrawnMenu and
 * comparing its answer after each one. Two kinds of state interact: whether the menu is open with
 * a change waiting, and which entries were drawn last. A change during opening is put off until
 * the closing, and a drawing replaces the old one only if the entries differ.
 */
#include "tray/drawn_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tidewick {
namespace {

// The date is fixed, so tasks made here differ only in id and title.
Task makeTask(std::string id, std::string title) {
  return Task{std::move(id), std::move(title), "2026-12-16", std::nullopt, std::nullopt};
}

// Menus as the controller builds them, reduced to what tells two apart: a task entry and its carried task, and the
// login entry's check mark.
std::vector<MenuEntry> menuWith(const Task& task, bool loginChecked) {
  // The id appears only in the carried task, not in the title. Tasks "a" and "other" with the
  // title "Ship" therefore give menus that read the same but must still count as different.
  MenuEntry go;
  go.title = "1. " + task.title;
  go.action = MenuAction::GoTask;
  go.carriedTask = task;
  MenuEntry login;
  login.title = "Open at login";
  login.action = MenuAction::ToggleLogin;
  login.checkable = true;
  login.checked = loginChecked;
  return {go, login};
}

// The menu's events in order, each with the answer expected: for a change or a closing, whether to draw now; for a
// drawing, whether the drawing is replaced; for an opening, whether the menu counts as open.
TEST(DrawnMenuTest, AnOpenMenuWaitsAndAnUnchangedOneIsNotRedrawn) {
  enum class Kind { Changed, Opened, Closed, Draw };
  struct Event {
    Kind kind;
    bool expected;
    // Stays empty for the other kinds, whose branches in the switch below do not read it.
    std::vector<MenuEntry> entries = {};  // for a drawing
  };
  struct Row {
    const char* name;
    std::vector<Event> events;
  };
  const std::vector<MenuEntry> a = menuWith(makeTask("a", "Ship"), false);
  const std::vector<MenuEntry> b = menuWith(makeTask("b", "Review"), false);
  const std::vector<MenuEntry> aOtherTask = menuWith(makeTask("other", "Ship"), false);
  const std::vector<MenuEntry> aLoginChecked = menuWith(makeTask("a", "Ship"), true);
  const auto draw = [](std::vector<MenuEntry> entries, bool replaced) {
    return Event{Kind::Draw, replaced, std::move(entries)};
  };
  // Named by the expected answer: a change is answered true when it should be drawn now and false
  // when it has to wait, and a closing is answered true only if a change was waiting.
  const Event changedDrawNow{Kind::Changed, true};
  const Event changedWait{Kind::Changed, false};
  const Event opened{Kind::Opened, true};
  const Event closedDraw{Kind::Closed, true};
  const Event closedNothing{Kind::Closed, false};
  // Waiting and differing are separate questions. In the row where a change left the menu as it
  // was, the closing answers true because a change had been waiting, yet drawing the same entries
  // answers false. In the row drawn while open, that drawing uses up the waiting change, so the
  // closing answers false.
  const Row rows[] = {
      {"the first drawing draws", {draw(a, true)}},
      {"an unchanged menu is not drawn again", {draw(a, true), draw(a, false)}},
      {"a changed menu is drawn, and back again", {draw(a, true), draw(b, true), draw(a, true)}},
      {"the same title carrying another task is a change", {draw(a, true), draw(aOtherTask, true)}},
      {"a check mark is a change", {draw(a, true), draw(aLoginChecked, true)}},
      {"a closed menu: a change draws now", {changedDrawNow}},
      {"an open menu: a change waits for the closing", {opened, changedWait, closedDraw, draw(b, true)}},
      {"open, nothing changed: the closing draws nothing", {opened, closedNothing}},
      {"several changes while open: one drawing", {opened, changedWait, changedWait, closedDraw, draw(b, true)}},
      {"the waiting change is drawn once", {opened, changedWait, closedDraw, draw(b, true), opened, closedNothing}},
      {"an opening drawn while open takes the waiting change", {opened, changedWait, draw(b, true), closedNothing}},
      {"a change that left the menu as it was", {draw(a, true), opened, changedWait, closedDraw, draw(a, false)}},
      {"after the closing a change draws now again", {opened, closedNothing, changedDrawNow}},
      {"closed without an opening", {closedNothing, changedDrawNow}},
  };
  for (const auto& [name, events] : rows) {
    // A new menu for each row, so no drawing or open state carries over; the first drawing in a
    // row is therefore expected to replace.
    DrawnMenu menu;
    int number = 0;
    for (const auto& [kind, expected, entries] : events) {
      ++number;
      bool answer = false;
      switch (kind) {
        case Kind::Changed: answer = menu.stateChanged(); break;
        // Opening is judged through isOpen, so the expected value for this kind is the open state
        // itself.
        case Kind::Opened:
          menu.opened();
          answer = menu.isOpen();
          break;
        case Kind::Closed: answer = menu.closed(); break;
        case Kind::Draw: answer = menu.draw(entries); break;
      }
      // The number counts from 1, since one kind of event can occur several times in a row.
      EXPECT_EQ(answer, expected) << name << ", event " << number;
    }
  }
}

}  // namespace
}  // namespace tidewick
