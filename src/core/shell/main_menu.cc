#include "shell/main_menu.h"

#include "text/translation.h"

namespace tidewick {
namespace {

MainMenuItem item(std::string title, MainMenuAction action, std::vector<std::string> accelerators = {}) {
  return MainMenuItem{false, std::move(title), action, std::move(accelerators)};
}

MainMenuItem separator() { return MainMenuItem{true, {}, MainMenuAction::About, {}}; }

}  // namespace

std::vector<MainMenu> mainMenuBar() {
  using A = MainMenuAction;
  // The application menu carries the program's name, which is not translated.
  return {
      {"Tidewick",
       {item(_("About Tidewick"), A::About),
        // TRANSLATORS: opens the window where the hot key is chosen.
        item(_("Keyboard Shortcut…"), A::ChooseHotKey),
        // TRANSLATORS: prints the page shown in the window.
        item(_("Print…"), A::Print, {"<Primary>p"}), separator(), item(_("Hide Tidewick"), A::Hide, {"<Primary>h"}),
        item(_("Quit Tidewick"), A::Quit, {"<Primary>q"})}},
      {_("Edit"),
       {item(_("Undo"), A::Undo, {"<Primary>z"}), item(_("Redo"), A::Redo, {"<Primary><Shift>z"}), separator(),
        item(_("Cut"), A::Cut, {"<Primary>x"}), item(_("Copy"), A::Copy, {"<Primary>c"}),
        item(_("Paste"), A::Paste, {"<Primary>v"}), item(_("Select All"), A::SelectAll, {"<Primary>a"}), separator(),
        // TRANSLATORS: opens the bar that finds text in the page.
        item(_("Find…"), A::Find, {"<Primary>f"}), item(_("Find Next"), A::FindNext, {"<Primary>g"}),
        item(_("Find Previous"), A::FindPrevious, {"<Primary><Shift>g"})}},
      {_("View"),
       {item(_("Reload"), A::Reload, {"<Primary>r"}),
        // TRANSLATORS: goes back to the previous page.
        item(_("Back"), A::Back, {"<Primary>bracketleft"}),
        // On most layouts "+" shares a key with "=", so Ctrl+= zooms in too.
        item(_("Zoom In"), A::ZoomIn, {"<Primary>plus", "<Primary>equal", "<Primary>KP_Add"}),
        item(_("Zoom Out"), A::ZoomOut, {"<Primary>minus", "<Primary>KP_Subtract"}),
        item(_("Actual Size"), A::ZoomReset, {"<Primary>0", "<Primary>KP_0"})}},
      {_("Window"),
       {item(_("Minimize"), A::Minimize, {"<Primary>m"}),
        // TRANSLATORS: closes (hides) the window; the program keeps running in the tray.
        item(_("Close"), A::Close, {"<Primary>w"})}},
  };
}

std::string actionName(MainMenuAction action) {
  switch (action) {
    case MainMenuAction::About: return "about";
    case MainMenuAction::ChooseHotKey: return "choose-hot-key";
    case MainMenuAction::Print: return "print";
    case MainMenuAction::Hide: return "hide";
    case MainMenuAction::Quit: return "quit";
    case MainMenuAction::Undo: return "undo";
    case MainMenuAction::Redo: return "redo";
    case MainMenuAction::Cut: return "cut";
    case MainMenuAction::Copy: return "copy";
    case MainMenuAction::Paste: return "paste";
    case MainMenuAction::SelectAll: return "select-all";
    case MainMenuAction::Find: return "find";
    case MainMenuAction::FindNext: return "find-next";
    case MainMenuAction::FindPrevious: return "find-previous";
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
