// The HTTP client port on libsoup 3's asynchronous API: one session on the main context, no thread of its own.
#pragma once

#include <libsoup/soup.h>

#include <unordered_set>

#include "app/ports.h"
#include "handles/glib_handle.h"

namespace tidewick::desktop {

/// Each request runs on the main loop with its own cancellable and a deadline counted from send(); redirects are
/// not followed, certificates are checked against the system store, the session keeps no cookies (the Cookie
/// header is built from the web view's), and no content encoding is asked for or accepted.
class SoupHttpClient : public HttpClient {
 public:
  SoupHttpClient();
  ~SoupHttpClient() override;
  void send(HttpRequest request, std::function<void(HttpResponse)> completion) override;
  /// Cancels every request in flight; none of them completes, and later sends are dropped. Called at quit.
  void shutdown();

 private:
  struct Exchange;
  ObjectPtr<SoupSession> session;
  std::unordered_set<Exchange*> inFlight;
  bool stopped = false;
};

}  // namespace tidewick::desktop
