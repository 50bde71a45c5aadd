// The HTTP client port on libsoup 3: one session, no cookie jar of its own, each request on a worker thread.
#pragma once

#include <libsoup/soup.h>

#include "app/ports.h"

namespace tidewick::gtk {

class SoupHttpClient : public HttpClient {
 public:
  SoupHttpClient();
  ~SoupHttpClient() override;
  void send(HttpRequest request, std::function<void(HttpResponse)> completion) override;

 private:
  SoupSession* session;
};

}  // namespace tidewick::gtk
