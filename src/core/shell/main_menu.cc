#include "shell/main_menu.h"

namespace tidewick {
namespace {

MainMenuItem item(std::string title, MainMenuAction action, std::vector<std::string> accelerators = {}) {
  return MainMenuItem{false, std::move(title), action, std::move(accelerators)};
}

MainMenuItem separator() { return MainMenuItem{true, {}, MainMenuAction::About, {}}; }

}  // namespace

std::vector<MainMenu> mainMenuBar() {
  using A = MainMenuAction;
  return {
      {"Tidewick",
       {item("About Tidewick", A::About), item("Keyboard Shortcut…", A::ChooseHotKey), separator(),
        item("Hide Tidewick", A::Hide, {"<Primary>h"}), item("Quit Tidewick", A::Quit, {"<Primary>q"})}},
      {"Edit",
       {item("Undo", A::Undo, {"<Primary>z"}), item("Redo", A::Redo, {"<Primary><Shift>z"}), separator(),
        item("Cut", A::Cut, {"<Primary>x"}), item("Copy", A::Copy, {"<Primary>c"}),
        item("Paste", A::Paste, {"<Primary>v"}), item("Select All", A::SelectAll, {"<Primary>a"})}},
      {"View",
       {item("Reload", A::Reload, {"<Primary>r"}), item("Back", A::Back, {"<Primary>bracketleft"}),
        // On most layouts "+" shares a key with "=", so Ctrl+= zooms in too.
        item("Zoom In", A::ZoomIn, {"<Primary>plus", "<Primary>equal", "<Primary>KP_Add"}),
        item("Zoom Out", A::ZoomOut, {"<Primary>minus", "<Primary>KP_Subtract"}),
        item("Actual Size", A::ZoomReset, {"<Primary>0", "<Primary>KP_0"})}},
      {"Window", {item("Minimize", A::Minimize, {"<Primary>m"}), item("Close", A::Close, {"<Primary>w"})}},
  };
}

std::string actionName(MainMenuAction action) {
  switch (action) {
    case MainMenuAction::About: return "about";
    case MainMenuAction::ChooseHotKey: return "choose-hot-key";
    case MainMenuAction::Hide: return "hide";
    case MainMenuAction::Quit: return "quit";
    case MainMenuAction::Undo: return "undo";
    case MainMenuAction::Redo: return "redo";
    case MainMenuAction::Cut: return "cut";
    case MainMenuAction::Copy: return "copy";
    case MainMenuAction::Paste: return "paste";
    case MainMenuAction::SelectAll: return "select-all";
    case MainMenuAction::Reload: return "reload";
    case MainMenuAction::Back: return "back";
    case MainMenuAction::ZoomIn: return "zoom-in";
    case MainMenuAction::ZoomOut: return "zoom-out";
    case MainMenuAction::ZoomReset: return "zoom-reset";
    case MainMenuAction::Minimize: return "minimize";
    case MainMenuAction::Close: return "close";
  }
  return "";
}

}  // namespace tidewick
