/*
 * Turns the web view's load events into answers: whether a redirect may go on, whether a failure
 * gets an error page, and whether a finished load counts. An address moves from requestedUrl to
 * provisionalUrl when a load starts and is dropped on commit, finish or failure. Two flags carry a
 * failure over into the error page's own load.
 */
#include "web/main_frame_loads.h"

#include <utility>

namespace tidewick {

LoadFailureKind failureKind(LoadFailureCause cause) {
  switch (cause) {
    case LoadFailureCause::Cancelled: return LoadFailureKind::Cancelled;
    case LoadFailureCause::NameNotResolved:
    case LoadFailureCause::ConnectionRefused:
    case LoadFailureCause::TimedOut:
    case LoadFailureCause::Unreachable:
    case LoadFailureCause::ConnectionLost:
    case LoadFailureCause::ProxyFailed: return LoadFailureKind::Network;
    case LoadFailureCause::UnsupportedScheme: return LoadFailureKind::UnsupportedScheme;
    case LoadFailureCause::InsecureConnection:
    case LoadFailureCause::Other: break;
  }
  return LoadFailureKind::Other;
}

void MainFrameLoads::navigationRequested(std::optional<std::string> url) { requestedUrl = std::move(url); }

bool MainFrameLoads::redirectAllowed(const MainFrameJudge& judge) const {
  if (!provisionalUrl) return true;
  return judge(provisionalUrl);
}

void MainFrameLoads::started() {
  // After failed() returned true, the next load to start is the error page's own: it begins as
  // failed, so finished() answers false for it. The exchange clears the flag, so a later load can
  // count again.
  loadFailed = std::exchange(errorPageComing, false);
  provisionalUrl = std::exchange(requestedUrl, std::nullopt);
}

void MainFrameLoads::redirected(std::optional<std::string> url) { provisionalUrl = std::move(url); }

void MainFrameLoads::committed() { provisionalUrl.reset(); }

bool MainFrameLoads::finished() {
  provisionalUrl.reset();
  return !loadFailed;
}

bool MainFrameLoads::failed(const LoadFailure& failure, const MainFrameJudge& judge) {
  loadFailed = true;
  provisionalUrl.reset();
  if (failure.kind() == LoadFailureKind::Cancelled) return false;
  if (failure.kind() == LoadFailureKind::UnsupportedScheme) {
    // Called for its side effect alone: the page stays whatever the judge answers.
    if (failure.failingUrl) judge(failure.failingUrl);
    return false;
  }
  if (failure.beforeResponse && failure.failingUrl && !judge(failure.failingUrl)) return false;
  errorPageComing = true;
  return true;
}

}  // namespace tidewick
