// Following the main frame's loads through the web view's events: which address a redirect is judged by, what a
// failed load shows, and whether a load counts as finished.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tidewick {

/// Why a load failed, as far as the decision goes.
enum class LoadFailureKind {
  /// Cancelled: a navigation refused by policy (a link handed elsewhere) or stopped.
  Cancelled,
  /// The network could not be reached: no route, no name resolution, the connection refused, cut or timed out.
  Network,
  /// The view cannot load the address's scheme at all (mailto:, another program's scheme): nothing went out.
  UnsupportedScheme,
  /// Anything else: a bad certificate, an error status the view cannot show.
  Other,
};

/// What stopped a load, as the engine's error names it: enough to tell the user in plain words.
enum class LoadFailureCause {
  /// Refused by policy (a link handed elsewhere, a response that became a download) or stopped.
  Cancelled,
  /// The host's name could not be resolved.
  NameNotResolved,
  ConnectionRefused,
  TimedOut,
  /// No route to the host or to its network.
  Unreachable,
  /// The connection closed or broke before the page was in.
  ConnectionLost,
  /// The proxy could not make the connection.
  ProxyFailed,
  /// The secure connection could not be made (a certificate that is not valid, a failed handshake).
  InsecureConnection,
  /// The view cannot load the address's scheme (mailto:, another program's scheme).
  UnsupportedScheme,
  Other,
};

/// The kind a cause counts as. The network causes are those where the host was not reached, or not to the end of
/// the page: a reload once the network is back may succeed where it would fail the same way after the others.
LoadFailureKind failureKind(LoadFailureCause cause);

struct LoadFailure {
  LoadFailureCause cause = LoadFailureCause::Other;
  /// The load failed before any response arrived (while it started or was being redirected).
  bool beforeResponse = false;
  /// The address that failed, as the view reports it.
  std::optional<std::string> failingUrl;

  LoadFailureKind kind() const { return failureKind(cause); }
};

/// Answers whether an address may be shown in the main frame (the navigation rule, which may hand the address to
/// the browser instead).
using MainFrameJudge = std::function<bool(const std::optional<std::string>& url)>;

/// The state of the main frame's loads, fed the view's events in the order it reports them.
///
/// The view tells a load's address only once it is redirected or shown, so the address a load starts with is the
/// one its navigation asked for just before. A redirect is the answer of the address before it: another site that
/// answers, even with a redirect back to the service, is judged as if it had answered with a page. A load counts as
/// finished only when it did not fail; the view's own error page for a failed load does not count either.
class MainFrameLoads {
 public:
  /// A navigation was asked for (not a redirect); `url` is where it goes.
  void navigationRequested(std::optional<std::string> url);
  /// The main frame's load is about to follow a redirect: true lets it. Only a main-frame load that waits for an
  /// answer is judged, by the address that answered with the redirect; anything else goes ahead.
  bool redirectAllowed(const MainFrameJudge& judge) const;

  void started();
  /// `url` is the load's address after the redirect.
  void redirected(std::optional<std::string> url);
  void committed();
  /// True when the finished load counts: neither it nor the page before it (the error page's own load) failed.
  bool finished();

  /// True when the view should show an error page (the program's failure page); false keeps the page that was there. A
  /// cancelled load keeps it; so does an address of a scheme the view cannot load, which is judged as a main-frame
  /// navigation (the only moment the main frame's own navigation to it can be told from a frame's), so that a mail
  /// link still goes to the mail program; a load that failed before any response is judged by its address, so
  /// another site's address still goes to the browser and the page stays; every other failure shows the error page,
  /// so the user sees why and can reload.
  bool failed(const LoadFailure& failure, const MainFrameJudge& judge);

 private:
  bool loadFailed = false;
  bool errorPageComing = false;
  std::optional<std::string> requestedUrl;
  // The main frame's address while its load waits for an answer.
  std::optional<std::string> provisionalUrl;
};

}  // namespace tidewick
