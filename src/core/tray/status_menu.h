// The status menu as a value: what the tray draws, computed from the published state.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tasks/task.h"

namespace tidewick {

inline constexpr std::string_view kStatusStar = "\u2726";  // BLACK FOUR POINTED STAR
inline constexpr std::size_t kMaxMenuTasks = 25;
/// The title of the window's menu that carries the status menu where no panel shows the tray item: "Tasks".
std::string tasksMenuTitle();

/// What the tray item says when pointed at: what it lists, and the hot key named `hotKeyLabel` ("" for none).
std::string statusTooltip(std::string_view hotKeyLabel);

/// What the tray item shows beside its icon.
struct StatusTitle {
  std::string text;
  /// The widest text the title usually takes; panels reserve its width, so the item keeps still as the count changes.
  std::string widthGuide;

  bool operator==(const StatusTitle&) const = default;
};

/// The star alone for no due task, otherwise the star, a space and the count; guided by a two-digit count.
StatusTitle statusTitle(std::size_t dueCount);

/// The commands a menu entry can send.
enum class MenuAction { None, Show, RefreshNow, ToggleLogin, GoTask, DoneTask, Terminate };

/// One entry of the status menu. Entries with an action other than Terminate target the controller.
struct MenuEntry {
  bool separator = false;
  std::string title;
  MenuAction action = MenuAction::None;
  /// The key that chooses the entry, in GTK accelerator syntax ("<Primary>q"); empty for none.
  std::string keyEquivalent;
  bool enabled = true;
  /// Drawn as a check box, ticked when `checked`.
  bool checkable = false;
  bool checked = false;
  std::vector<MenuEntry> submenu;
  /// A copy of the task taken when the menu was built ("Go" and "Mark done" entries only).
  std::optional<Task> carriedTask;

  bool operator==(const MenuEntry&) const = default;
};

/// "Today: nothing due 🎉", "Today: 1 task", "Today: 2 tasks", ... for the full number of due tasks. Like every
/// text of the menu, in the user's language; task titles stay as the service wrote them.
std::string menuHeaderTitle(std::size_t taskCount);

/// "k. title", the title on one line (text/one_line.h) cut to 58 user-perceived characters and "…" when longer than
/// 60, marked "  (late)" when the task's date sorts before `today` (absent values count as empty text).
std::string taskEntryTitle(std::size_t number, const Task& task, const std::optional<std::string>& today);

/// The whole status menu, top to bottom, for the current tasks, today's date, the login-item state and the hot key
/// named `hotKeyLabel` ("" for none: "Open Tidewick" names no key).
std::vector<MenuEntry> buildStatusMenu(const std::vector<Task>& tasks, const std::optional<std::string>& today,
                                       bool openAtLoginEnabled, std::string_view hotKeyLabel);

/// The window's "Tasks" menu drawn from a status menu: the same entries, in the same order and carrying the same
/// tasks, without those that show the window or quit (the window has its own), and without the separators that
/// leaving them out would put first, last or next to another separator.
std::vector<MenuEntry> windowTasksMenu(const std::vector<MenuEntry>& statusMenu);

}  // namespace tidewick
