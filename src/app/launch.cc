// Launch and the window's visibility.
#include "app/app_delegate.h"
#include "web/find_in_page.h"

#include "net/url.h"
#include "shell/window_geometry.h"

namespace tidewick {
namespace {

constexpr unsigned kRefreshIntervalSeconds = 180;
// A first page that takes longer than this (a slow or silent service) does not hold back the tray and the hot key.
constexpr unsigned kBackgroundWorkDelaySeconds = 3;

}  // namespace

AppDelegate::AppDelegate(ServiceAddress address, std::optional<std::string> snapshotFile, Ports ports)
    : address(std::move(address)),
      serviceIsHttps(isHttpsUrl(this->address.home)),
      snapshotFile(std::move(snapshotFile)),
      ports(ports) {}

void AppDelegate::applicationActivated() {
  if (!launched()) {
    applicationDidFinishLaunching();
  } else {
    applicationShouldHandleReopen();
  }
}

// A link given at start arrives instead of the first activation; it is parked before launch loads the first page.
void AppDelegate::applicationOpened(const std::vector<std::string>& urls) {
  openURLs(urls);
  if (!launched()) applicationDidFinishLaunching();
}

void AppDelegate::toggleRequested() {
  if (!launched()) {
    applicationDidFinishLaunching();
    return;
  }
  toggle();
}

void AppDelegate::refreshRequested() {
  if (!launched()) {
    applicationDidFinishLaunching();
    return;
  }
  refreshAfterInFlight();
}

void AppDelegate::applicationDidFinishLaunching() {
  if (launched()) return;
  buildMenu();
  web = ports.desktop.makeWebView(*this);
  // The engine starts its helper processes as the first load is asked for; they start up while the window is
  // built. A join link that arrived before launch replaces the home page; it does not follow it.
  web->load(pendingJoin ? *pendingJoin : address.home);
  pendingJoin.reset();
  const Size contentSize = windowContentSize(ports.desktop.visibleScreenFrame());
  window = ports.desktop.createWindow(
      WindowSettings{"Tidewick", contentSize, std::string(kMainFrameName), findFieldName()}, *web, *this);
  if (const std::optional<double> zoom = restoredZoom(ports.zoomStore.kept())) web->setZoom(*zoom);
  if (!hiddenAtLaunch) window->present({});
  // The rest waits for the first page: on a machine of few cores the tray, the bus names, the key grab and the
  // first refresh would otherwise take time from the engine's processes while they start and load it.
  backgroundWorkDeadline = ports.mainQueue.repeatEvery(kBackgroundWorkDelaySeconds, [this] { startBackgroundWork(); });
}

bool AppDelegate::startBackgroundWork() {
  if (!backgroundWorkDeadline) return false;  // not launched yet, or started already
  backgroundWorkDeadline.reset();
  readHotKey();  // the tray's texts name it
  setUpStatusItem();
  followTrayHost();
  exportLauncherEntry();
  registerHotKey();
  refreshJoiningInFlight();
  timer = ports.mainQueue.repeatEvery(kRefreshIntervalSeconds, [this] { refreshJoiningInFlight(); });
  systemWatch = ports.desktop.watchSleepAndNetwork(*this);
  return true;
}

bool AppDelegate::applicationShouldHandleReopen() {
  show();
  return true;
}

bool AppDelegate::windowShouldClose() {
  window->hide();
  return false;
}

void AppDelegate::show(const Activation& by) { window->present(by); }

void AppDelegate::toggle(const Activation& by) {
  // A window on screen behind another application comes forward; only a window in use is hidden.
  if (window->isVisible() && window->isActive()) {
    window->hideApplication();
    return;
  }
  show(by);
}

void AppDelegate::buildMenu() { ports.desktop.installMainMenu(mainMenuBar(), *this); }

}  // namespace tidewick
