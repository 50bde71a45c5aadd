#include "tray/status_menu.h"

#include <algorithm>

#include "text/one_line.h"
#include "text/translation.h"
#include "text/unicode_text.h"

namespace tidewick {
namespace {

// Titles longer than this many user-perceived characters are cut.
constexpr std::size_t kMaxTitleCharacters = 60;
// What is kept of a cut title before the ellipsis.
constexpr std::size_t kCutTitleCharacters = 58;

MenuEntry separator() {
  MenuEntry entry;
  entry.separator = true;
  return entry;
}

MenuEntry commandEntry(std::string title, MenuAction action) {
  MenuEntry entry;
  entry.title = std::move(title);
  entry.action = action;
  return entry;
}

MenuEntry taskActionEntry(std::string title, MenuAction action, const Task& task) {
  MenuEntry entry = commandEntry(std::move(title), action);
  entry.carriedTask = task;
  return entry;
}

}  // namespace

StatusTitle statusTitle(std::size_t dueCount) {
  StatusTitle title{std::string(kStatusStar), std::string(kStatusStar) + " 99"};
  if (dueCount > 0) title.text += " " + std::to_string(dueCount);
  return title;
}

std::string tasksMenuTitle() { return _("Tasks"); }

std::string menuHeaderTitle(std::size_t taskCount) {
  if (taskCount == 0) return _("Today: nothing due 🎉");
  // TRANSLATORS: the first line of the tray's menu, counting the tasks due today.
  return formatText(g_dngettext(GETTEXT_PACKAGE, "Today: %zu task", "Today: %zu tasks", taskCount), taskCount);
}

std::string taskEntryTitle(std::size_t number, const Task& task, const std::optional<std::string>& today) {
  std::string title = std::to_string(number) + ". ";
  // A menu draws an entry on one line: a line break in the title would show as a clipped second line.
  const std::string shown = oneLineText(task.title);
  if (graphemeCount(shown) > kMaxTitleCharacters) {
    title += graphemePrefix(shown, kCutTitleCharacters);
    title += "…";
  } else {
    title += shown;
  }
  // A missing date or a missing today counts as the empty text, so an undated task is late once today is known.
  if (!textBefore(task.date.value_or(""), today.value_or(""))) return title;
  // TRANSLATORS: a task of the tray's menu that is past its date; %s is the number and the task's title.
  return fillIn(_("%s  (late)"), title);
}

std::string statusTooltip(std::string_view hotKeyLabel) {
  // TRANSLATORS: the tray item's tooltip when no hot key is set.
  if (hotKeyLabel.empty()) return _("Tidewick: today's tasks");
  // TRANSLATORS: the tray item's tooltip; %s is the hot key, "Alt+Space".
  return fillIn(_("Tidewick: today's tasks (%s opens the app)"), hotKeyLabel);
}

std::vector<MenuEntry> buildStatusMenu(const std::vector<Task>& tasks, const std::optional<std::string>& today,
                                       bool openAtLoginEnabled, std::string_view hotKeyLabel) {
  std::vector<MenuEntry> menu;

  MenuEntry header;
  header.title = menuHeaderTitle(tasks.size());
  header.enabled = false;
  menu.push_back(std::move(header));

  const std::size_t listed = std::min(tasks.size(), kMaxMenuTasks);
  for (std::size_t index = 0; index < listed; ++index) {
    const Task& task = tasks[index];
    MenuEntry entry;
    entry.title = taskEntryTitle(index + 1, task, today);
    // TRANSLATORS: types a request to start the task into the chat of Vesk, the service's assistant.
    entry.submenu.push_back(taskActionEntry(_("Go: start it with Vesk"), MenuAction::GoTask, task));
    entry.submenu.push_back(taskActionEntry(_("Mark done"), MenuAction::DoneTask, task));
    menu.push_back(std::move(entry));
  }

  menu.push_back(separator());
  // TRANSLATORS: shows the window; %s is the hot key that does the same, "Alt+Space".
  menu.push_back(commandEntry(
      hotKeyLabel.empty() ? std::string(_("Open Tidewick")) : fillIn(_("Open Tidewick  (%s)"), hotKeyLabel),
      MenuAction::Show));
  menu.push_back(commandEntry(_("Refresh tasks"), MenuAction::RefreshNow));
  // TRANSLATORS: a check box: whether Tidewick starts when the user logs in.
  MenuEntry login = commandEntry(_("Open at login"), MenuAction::ToggleLogin);
  login.checkable = true;
  login.checked = openAtLoginEnabled;
  menu.push_back(std::move(login));
  menu.push_back(separator());
  MenuEntry quit = commandEntry(_("Quit Tidewick"), MenuAction::Terminate);
  quit.keyEquivalent = "<Primary>q";
  menu.push_back(std::move(quit));
  return menu;
}

std::vector<MenuEntry> windowTasksMenu(const std::vector<MenuEntry>& statusMenu) {
  std::vector<MenuEntry> menu;
  for (const MenuEntry& entry : statusMenu) {
    if (entry.action == MenuAction::Show || entry.action == MenuAction::Terminate) continue;
    if (entry.separator && (menu.empty() || menu.back().separator)) continue;
    menu.push_back(entry);
  }
  if (!menu.empty() && menu.back().separator) menu.pop_back();
  return menu;
}

}  // namespace tidewick
