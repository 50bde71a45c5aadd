/*
 * Launches the application's window and routes what the user does to it.
 * applicationDidFinishLaunching builds the menu, the web view, the window around that view, the
 * status item and the hot key through `ports`, then starts the task refresh. From then on menu
 * actions come in through perform and hot-key presses through toggle, and both act on the shared
 * `window` and `web`. Handlers that use these two do not check them, so launch has to come first.
 * A close request only hides the window, which keeps both objects in place.
 */
#include "main/app_delegate.h"

#include <glib.h>

#include "main/url.h"
#include "main/window_geometry.h"

namespace tidewick {
namespace {

constexpr unsigned kRefreshIntervalSeconds = 180;

bool isHttps(const std::string& url) { return g_ascii_strcasecmp(urlParts(url).scheme.c_str(), "https") == 0; }

}  // namespace

// The scheme test reads `this->address` because the parameter of that name has been moved from by
// then; `address` must therefore be declared before `serviceIsHttps`.
AppDelegate::AppDelegate(ServiceAddress address, std::vector<std::string> arguments, Ports ports)
    : address(std::move(address)),
      serviceIsHttps(isHttps(this->address.home)),
      arguments(std::move(arguments)),
      ports(ports) {}

void AppDelegate::applicationDidFinishLaunching() {
  if (launched()) return;
  buildMenu();
  web = ports.desktop.createWebView();
  const Size contentSize = windowContentSize(ports.desktop.visibleScreenFrame());
  window = ports.desktop.createWindow(WindowSettings{"Tidewick", contentSize, "TidewickMain"}, *web);
  window->present(0);
  // A join link that arrived before launch replaces the home page; it does not follow it.
  web->load(pendingJoin ? *pendingJoin : address.home);
  pendingJoin.reset();
  setUpStatusItem();
  registerHotKey();
  // Called directly because the timer's first tick comes only after a full 180 seconds.
  refreshTasks();
  ports.mainQueue.repeatEvery(kRefreshIntervalSeconds, [this] { refreshTasks(); });
  timer = true;
}

bool AppDelegate::applicationShouldHandleReopen() {
  show();
  return true;
}

bool AppDelegate::windowShouldClose() {
  window->hide();
  return false;
}

void AppDelegate::show(EventTime time) { window->present(time); }

void AppDelegate::toggle(EventTime time) {
  // A window on screen behind another application comes forward; only a window in use is hidden.
  if (window->isVisible() && window->isActive()) {
    window->hide();
    return;
  }
  show(time);
}

void AppDelegate::buildMenu() { ports.desktop.installMainMenu(mainMenuBar()); }

void AppDelegate::registerHotKey() {
  // Presses are handled on a later pass of the main loop, after the key event itself.
  hotKey = ports.desktop.registerHotKey([this](EventTime time) { ports.mainQueue.post([this, time] { toggle(time); }); });
}

void AppDelegate::perform(MainMenuAction action) {
  switch (action) {
    case MainMenuAction::About: ports.dialogs.aboutPanel(); return;
    case MainMenuAction::Hide: window->hide(); return;
    case MainMenuAction::Quit: ports.desktop.quit(); return;
    case MainMenuAction::Undo: web->editingCommand(EditCommand::Undo); return;
    case MainMenuAction::Redo: web->editingCommand(EditCommand::Redo); return;
    case MainMenuAction::Cut: web->editingCommand(EditCommand::Cut); return;
    case MainMenuAction::Copy: web->editingCommand(EditCommand::Copy); return;
    case MainMenuAction::Paste: web->editingCommand(EditCommand::Paste); return;
    case MainMenuAction::SelectAll: web->editingCommand(EditCommand::SelectAll); return;
    case MainMenuAction::Reload: reload(); return;
    case MainMenuAction::Back: goBack(); return;
    case MainMenuAction::ZoomIn: zoomIn(); return;
    case MainMenuAction::ZoomOut: zoomOut(); return;
    case MainMenuAction::ZoomReset: zoomReset(); return;
    case MainMenuAction::Minimize: window->minimize(); return;
    case MainMenuAction::Close: window->close(); return;
  }
}

void AppDelegate::reload() { web->reload(); }

void AppDelegate::goBack() {
  if (web->canGoBack()) web->goBack();
}

// The step starts from the zoom the view reports, so no second copy of the level has to be kept in
// line.
void AppDelegate::zoomIn() { web->setZoom(zoomedIn(web->zoom())); }

void AppDelegate::zoomOut() { web->setZoom(zoomedOut(web->zoom())); }

void AppDelegate::zoomReset() { web->setZoom(kResetZoom); }

}  // namespace tidewick
