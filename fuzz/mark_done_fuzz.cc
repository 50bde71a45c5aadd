// "Mark done" stays on the task API: whatever the task id, the request URL, parsed the way libsoup parses it when it
// builds the message (dot segments removed), has the service address's scheme, user, host, port and query, and a
// path of HOME's path + "api/tasks/" followed by something.
#include <libsoup/soup.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "oracle.h"
#include "tasks/mark_done.h"

namespace tidewick {
namespace {

constexpr std::array<const char*, 6> kHomes = {
    "https://app.tidewick.app/",
    "http://127.0.0.1:8731/",
    "https://h.example/app",
    "https://h.example/a/b/?q=1#frag",
    "https://user:pw@h.example:8443/x/",
    "http://localhost:8080",
};

// The URL libsoup sends for `url`; null when libsoup would not build the message.
GUri* sentUri(const char* method, const std::string& url) {
  SoupMessage* message = soup_message_new(method, url.c_str());
  if (!message) return nullptr;
  GUri* uri = g_uri_ref(soup_message_get_uri(message));
  g_object_unref(message);
  return uri;
}

bool sameText(const char* a, const char* b) {
  return (a == nullptr) == (b == nullptr) && (!a || std::string_view(a) == b);
}

struct Home {
  std::string url;
  GUri* sent;
  std::string taskPrefix;  // the path every request must extend
};

std::array<Home, kHomes.size()> homes() {
  std::array<Home, kHomes.size()> result;
  for (std::size_t i = 0; i < kHomes.size(); ++i) {
    GUri* sent = sentUri("GET", kHomes[i]);
    if (!sent) std::abort();  // every address above is one libsoup takes
    std::string path = g_uri_get_path(sent);
    if (path.empty() || path.back() != '/') path += '/';
    result[i] = Home{kHomes[i], sent, path + "api/tasks/"};
  }
  return result;
}

}  // namespace
}  // namespace tidewick

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tidewick;
  static const auto kHomeUris = homes();
  const std::string_view id(reinterpret_cast<const char*>(data), size);
  // One service address per input, taken by its length, keeps each run short.
  const Home& home = kHomeUris[size % kHomeUris.size()];
  const std::optional<HttpRequest> request = markDoneRequest(home.url, id, "s=1");
  if (!request) return 0;  // nothing is sent
  GUri* sent = sentUri("POST", request->url);
  if (!sent) return 0;  // libsoup refuses it: nothing is sent either
  const std::string path = g_uri_get_path(sent);
  const bool sameOrigin = sameText(g_uri_get_scheme(sent), g_uri_get_scheme(home.sent)) &&
                          sameText(g_uri_get_userinfo(sent), g_uri_get_userinfo(home.sent)) &&
                          sameText(g_uri_get_host(sent), g_uri_get_host(home.sent)) &&
                          g_uri_get_port(sent) == g_uri_get_port(home.sent);
  const bool sameQuery = sameText(g_uri_get_query(sent), g_uri_get_query(home.sent));
  g_uri_unref(sent);
  if (!sameOrigin) fuzz::fail("the request goes to the service address's origin", id);
  if (!sameQuery) fuzz::fail("the request keeps the service address's query", id);
  if (!path.starts_with(home.taskPrefix) || path.size() == home.taskPrefix.size()) {
    fuzz::fail("the request path lies under HOME + \"api/tasks/\"", id);
  }
  return 0;
}
