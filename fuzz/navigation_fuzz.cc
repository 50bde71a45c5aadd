// The main-frame rule never lets a foreign web page into the window: for any URL written with the scheme "http" or
// "https" whose host, as the web engine reads it, is not a service host, a main-frame or new-window navigation is
// cancelled. The engine's reading is GUri's relaxed parse, with a backslash before the query read as a slash; a URL
// whose host cannot be read that way is foreign.
#include <glib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "oracle.h"
#include "web/navigation_rules.h"

namespace tidewick {
namespace {

constexpr std::string_view kDomain = "tidewick.app";
// The built-in host, and the loopback address a configured local service has.
constexpr std::array<std::string_view, 2> kServiceHosts = {"app.tidewick.app", "127.0.0.1"};

// The host GUri's relaxed parse reads, with and without its escapes decoded; nothing when it reads none.
std::optional<std::string> relaxedHost(const std::string& url, GUriFlags flags) {
  GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_PARSE_RELAXED | flags), nullptr);
  if (!uri) return std::nullopt;
  std::optional<std::string> host;
  if (const char* text = g_uri_get_host(uri)) host = text;
  g_uri_unref(uri);
  return host;
}

// Generous on purpose: a host counts as the service's under any of the readings, in any letter case, so that the
// property names only pages that are foreign however one reads them.
bool mayBeService(const std::optional<std::string>& host, std::string_view serviceHost) {
  if (!host) return false;
  if (isServiceHost(*host, {serviceHost, kDomain})) return true;
  char* lower = g_ascii_strdown(host->c_str(), -1);
  const bool service = isServiceHost(lower, {serviceHost, kDomain});
  g_free(lower);
  return service;
}

}  // namespace
}  // namespace tidewick

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tidewick;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The engine hands over URLs with the scheme in lower case; that is where the rule must hold.
  if (!input.starts_with("http:") && !input.starts_with("https:")) return 0;
  // GUri reads C strings: what follows a NUL is not part of the URL for either side.
  const std::string url(input.substr(0, input.find('\0')));
  // The engine reads a backslash before the query as a slash in a web URL: "https://evil.example\@svc/" is
  // evil.example's page.
  std::string engineText = url;
  for (char& c : engineText) {
    if (c == '?' || c == '#') break;
    if (c == '\\') c = '/';
  }
  const std::optional<std::string> decoded = relaxedHost(engineText, G_URI_FLAGS_NONE);
  const std::optional<std::string> encoded = relaxedHost(engineText, G_URI_FLAGS_ENCODED);
  // One service host per input, taken by its length, keeps each run short.
  const std::string_view serviceHost = kServiceHosts[size % kServiceHosts.size()];
  if (mayBeService(decoded, serviceHost) || mayBeService(encoded, serviceHost)) return 0;
  for (const TargetFrame frame : {TargetFrame::Main, TargetFrame::None}) {
    const NavigationDecision decision = decideNavigation(url, frame, {serviceHost, kDomain});
    if (decision.allow) fuzz::fail("a foreign http(s) page is never allowed into the main frame", url);
  }
  return 0;
}
