// An HTTP request as the controller hands it to the HTTP client, and the answer it gets back.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tidewick {

struct HttpRequest {
  std::string method;
  std::string url;
  /// Header fields in the order they are set; nothing else is added by the system.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int timeoutSeconds = 60;
};

/// The answer to an HTTP request: status 0 when no response arrived (transport error, time-out).
struct HttpResponse {
  int status = 0;
  std::string body;
};

}  // namespace tidewick
