// The controller's answers to the web view.
#include "app/app_delegate.h"
#include "links/join_link.h"
#include "net/url.h"
#include "web/failure_page.h"

namespace tidewick {
namespace {

constexpr unsigned kSnapshotDelayMilliseconds = 3000;

}  // namespace

bool AppDelegate::decidePolicyForNavigation(const std::optional<std::string>& url, TargetFrame frame) {
  const NavigationDecision decision = decideNavigation(url, frame, address.scope());
  // The browser gets the URL as it was judged, not text it might read its own way.
  if (decision.openInBrowser) ports.desktop.openUrl(engineUrlText(*url));
  return decision.allow;
}

void AppDelegate::createWebView(const std::optional<std::string>& url) {
  // A join link a page opens is this program's own: loaded here, as the desktop would hand it back.
  if (url && joinCodeFromLink(*url)) return openURLs({*url});
  if (popupOpensInBrowser(url)) ports.desktop.openUrl(engineUrlText(*url));
}

bool AppDelegate::decidePermission(PermissionKind kind) {
  // The request names no origin: the page on top is the one asking, or a frame it let use the devices.
  return grantsPermission(kind, pageOnTop(), address.scope());
}

bool AppDelegate::decideClipboardRead(const std::vector<std::string>& frameOrigins) {
  return clipboardReadAllowed(pageOnTop(), frameOrigins, address.scope());
}

bool AppDelegate::decidePageTransfer() { return pageReceivesTransfers(pageOnTop(), address.scope()); }

bool AppDelegate::decideDownload(const std::optional<std::string>& downloadUrl, TargetFrame frame) {
  return downloadAsksWhereToSave(pageOnTop(), downloadUrl, frame, address.scope());
}

void AppDelegate::chooseDownloadDestination(const std::string& suggestedName,
                                            std::function<void(std::optional<std::string>)> completion) {
  ports.dialogs.chooseSaveLocation(suggestedName, std::move(completion));
}

void AppDelegate::webContentProcessDidTerminate(WebProcessEnd end) {
  if (crashRecovery.shouldReload(end)) web->reload();
}

void AppDelegate::runOpenPanel(bool allowsMultipleSelection,
                               std::function<void(std::optional<std::vector<std::string>>)> completion) {
  ports.dialogs.chooseFiles(allowsMultipleSelection, std::move(completion));
}

void AppDelegate::runJavaScriptAlert(const std::string& message) { ports.dialogs.alert(message); }

bool AppDelegate::runJavaScriptConfirm(const std::string& message) { return ports.dialogs.confirm(message); }

std::optional<std::string> AppDelegate::runJavaScriptTextInput(const std::string& prompt,
                                                               const std::optional<std::string>& defaultText) {
  return ports.dialogs.prompt(prompt, defaultText.value_or(""));
}

void AppDelegate::didFinishNavigation() {
  // After the first page, the first refresh starts here, with that page's session.
  const bool firstRefreshStarted = startBackgroundWork();
  crashRecovery.pageFinishedLoading();
  networkRecovery.loadFinished();
  failurePageShown = false;
  // The load may have been a sign-in or a sign-out: the list must be the one of the session it left.
  if (!firstRefreshStarted) refreshAfterInFlight();
  if (!snapshotFile) return;
  WebView* view = web.get();
  ports.mainQueue.postAfter(kSnapshotDelayMilliseconds, [view, path = *snapshotFile] { view->writeSnapshot(path); });
}

void AppDelegate::didFailNavigation(const LoadFailure& failure) {
  // Started first: the network watch it starts tells where the network stands, which the page says.
  startBackgroundWork();
  networkRecovery.loadFailed(failure.kind());
  failurePageShown = true;
  const FailurePage page = failurePage(failure, address, networkRecovery.lastNetworkReport());
  web->showFailurePage(failurePageHtml(page), page.address);
}

std::optional<std::string> AppDelegate::pageOnTop() {
  // The failure page keeps the failed address as the view's, but it is no page of the service.
  if (failurePageShown) return std::nullopt;
  return web->currentUrl();
}

std::vector<std::string> AppDelegate::notificationOrigins() { return tidewick::notificationOrigins(address); }

void AppDelegate::notificationClicked() { show(); }

}  // namespace tidewick
