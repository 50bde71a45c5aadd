#include "tray/mark_done.h"

#include <string>

#include "net/url.h"

namespace tidewick {

std::optional<HttpRequest> markDoneRequest(std::string_view home, std::string_view taskId,
                                           std::string_view cookieHeader) {
  std::optional<std::string> url = appendPathComponent(home, "api/tasks/" + std::string(taskId));
  if (!url) return std::nullopt;
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(*url);
  // The Cookie header goes out even when empty: the service answers, and the refresh that follows still runs.
  request.headers = {
      {"Cookie", std::string(cookieHeader)},
      {"X-Vesk", "1"},
      {"Content-Type", "application/json"},
  };
  request.body = R"({"kind":"status","value":"Done"})";
  request.timeoutSeconds = 60;
  return request;
}

}  // namespace tidewick
