// The application's menu bar as data: the controller hands it to the platform, which only draws it.
#pragma once

#include <string>
#include <vector>

namespace tidewick {

/// The editing commands that act on the focused web content.
enum class EditCommand { Undo, Redo, Cut, Copy, Paste, SelectAll };

enum class MainMenuAction {
  About,
  ChooseHotKey,
  Print,
  Hide,
  Quit,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Find,
  FindNext,
  FindPrevious,
  Reload,
  Back,
  ZoomIn,
  ZoomOut,
  ZoomReset,
  Minimize,
  Close,
};

struct MainMenuItem {
  bool separator = false;
  std::string title;
  MainMenuAction action = MainMenuAction::About;
  /// Key bindings in GTK accelerator syntax, the first one shown in the menu; Ctrl stands for Command.
  std::vector<std::string> accelerators;

  bool operator==(const MainMenuItem&) const = default;
};

struct MainMenu {
  std::string title;
  std::vector<MainMenuItem> items;

  bool operator==(const MainMenu&) const = default;
};

/// The four menus, in order: the application menu ("Tidewick"), "Edit", "View" and "Window", their titles in the
/// user's language.
std::vector<MainMenu> mainMenuBar();

/// A stable name for an action, for the platform's action registry ("reload", "zoom-in", ...).
std::string actionName(MainMenuAction action);

}  // namespace tidewick
