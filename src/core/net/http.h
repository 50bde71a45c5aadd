// An HTTP request as the controller hands it to the HTTP client, and the answer it gets back.
#pragma once

#include <cstddef>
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
  /// The whole exchange, from send to the last byte of the body, ends within this time or fails; the HTTP client
  /// reads no other limit. Every request the program builds keeps this minute.
  int timeoutSeconds = 60;
  /// The largest body read; a longer one fails the request. 0: only the status is read, the body is dropped.
  std::size_t maxBodyBytes = 0;
};

/// The answer to an HTTP request: status 0 when no usable response arrived (transport error, untrusted certificate,
/// time-out, a body over the request's limit, cut short or in a content encoding). Redirects are never followed: a
/// 3xx comes back as it is.
struct HttpResponse {
  int status = 0;
  std::string body;
};

}  // namespace tidewick
