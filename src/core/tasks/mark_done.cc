/*
 * Builds the request that marks a task done, without sending it; the id is checked before it
 * becomes part of the URL.
 */
#include "tasks/mark_done.h"

#include <string>

#include "net/url.h"

namespace tidewick {
namespace {

// Compares whole segments between slashes: "a/../b" and ".." match, while "a..b" does not. A
// trailing slash leaves an empty last segment, which is no match.
bool hasDotSegment(std::string_view id) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = id.find('/', start);
    const std::string_view segment = id.substr(start, end == std::string_view::npos ? id.npos : end - start);
    if (segment == "." || segment == "..") return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

}  // namespace

std::optional<HttpRequest> markDoneRequest(std::string_view home, std::string_view taskId,
                                           std::string_view cookieHeader) {
  if (taskId.empty() || hasDotSegment(taskId)) return std::nullopt;
  // No URL means no request, so the session cookie is copied only once the address stands.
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
  return request;
}

}  // namespace tidewick
