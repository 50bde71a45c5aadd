// The main menu's commands: the application, editing, page and window commands.
#include "app/app_delegate.h"
#include "shell/window_geometry.h"

namespace tidewick {
namespace {

// Every change is kept at once, so that a run that ends without quitting (a logout, a signal) keeps it too.
void setZoom(WebView& web, ZoomStore& store, double zoom) {
  // The store gets the value asked for, not one read back from the view; launch passes it through
  // restoredZoom before applying it.
  web.setZoom(zoom);
  store.keep(zoom);
}

}  // namespace

// Most cases dereference web or window unchecked, and launch installs the menu before it creates
// either, so those commands need launch to have got past both. There is no default: an action
// without a case does nothing.
void AppDelegate::perform(MainMenuAction action) {
  switch (action) {
    case MainMenuAction::About: ports.dialogs.aboutPanel(); return;
    case MainMenuAction::ChooseHotKey: chooseHotKey(); return;
    case MainMenuAction::Print: web->print(); return;
    // Takes open dialogs off the screen too, unlike Close, which hides the main window alone.
    case MainMenuAction::Hide: window->hideApplication(); return;
    case MainMenuAction::Quit: ports.desktop.quit(); return;
    case MainMenuAction::Undo: web->editingCommand(EditCommand::Undo); return;
    case MainMenuAction::Redo: web->editingCommand(EditCommand::Redo); return;
    case MainMenuAction::Cut: web->editingCommand(EditCommand::Cut); return;
    case MainMenuAction::Copy: web->editingCommand(EditCommand::Copy); return;
    case MainMenuAction::Paste: web->editingCommand(EditCommand::Paste); return;
    case MainMenuAction::SelectAll: web->editingCommand(EditCommand::SelectAll); return;
    case MainMenuAction::Find: openFindBar(); return;
    case MainMenuAction::FindNext: findStep(true); return;
    case MainMenuAction::FindPrevious: findStep(false); return;
    case MainMenuAction::Reload: reload(); return;
    case MainMenuAction::Back: goBack(); return;
    case MainMenuAction::ZoomIn: zoomIn(); return;
    case MainMenuAction::ZoomOut: zoomOut(); return;
    case MainMenuAction::ZoomReset: zoomReset(); return;
    case MainMenuAction::Minimize: window->minimize(); return;
    // Ends in windowShouldClose, which hides the window and answers false, so the page stays
    // loaded.
    case MainMenuAction::Close: window->close(); return;
  }
}

// On a failure page this tries the failed address again, since the view keeps that address.
void AppDelegate::reload() { web->reload(); }

void AppDelegate::goBack() {
  if (web->canGoBack()) web->goBack();
}

// Steps from the view's present zoom, not the stored one.
void AppDelegate::zoomIn() { setZoom(*web, ports.zoomStore, zoomedIn(web->zoom())); }

void AppDelegate::zoomOut() { setZoom(*web, ports.zoomStore, zoomedOut(web->zoom())); }

// Overwrites the kept zoom as well, so the earlier one does not return at the next launch.
void AppDelegate::zoomReset() { setZoom(*web, ports.zoomStore, kResetZoom); }

}  // namespace tidewick
