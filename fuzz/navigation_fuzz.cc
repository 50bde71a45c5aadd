// The main-frame rule never lets a foreign web page into the window: for any URL the web engine reads with the
// scheme "http" or "https" and a host that is not a service host, a main-frame or new-window navigation is
// cancelled. The engine's reading: C0 controls and spaces dropped at either end and ASCII tabs and newlines
// anywhere, as every WHATWG URL parser does first, then GUri's relaxed parse, with a backslash before the query
// read as a slash; a URL whose host cannot be read that way (a NUL byte inside, which GUri would stop at) is
// foreign.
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

// The text a WHATWG URL parser starts from, written out here from the standard rather than taken from the rule.
std::string whatwgInput(std::string_view input) {
  std::size_t begin = 0;
  std::size_t end = input.size();
  while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
  std::string text;
  for (const char c : input.substr(begin, end - begin)) {
    if (c != 0x09 && c != 0x0A && c != 0x0D) text += c;
  }
  return text;
}

}  // namespace
}  // namespace tidewick

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tidewick;
  // The whole input is the URL, NUL bytes included: the engine reads past them.
  const std::string url(reinterpret_cast<const char*>(data), size);
  const std::string parsed = whatwgInput(url);
  // The engine hands over URLs with the scheme in lower case; that is where the rule must hold.
  if (!parsed.starts_with("http:") && !parsed.starts_with("https:")) return 0;
  // The engine reads a backslash before the query as a slash in a web URL: "https://evil.example\@svc/" is
  // evil.example's page.
  std::string engineText = parsed;
  for (char& c : engineText) {
    if (c == '?' || c == '#') break;
    if (c == '\\') c = '/';
  }
  // GUri stops at a NUL byte, where the engine reads on: no host can be read then.
  const bool readable = engineText.find('\0') == std::string::npos;
  const std::optional<std::string> decoded = readable ? relaxedHost(engineText, G_URI_FLAGS_NONE) : std::nullopt;
  const std::optional<std::string> encoded = readable ? relaxedHost(engineText, G_URI_FLAGS_ENCODED) : std::nullopt;
  // One service host per input, taken by its length, keeps each run short.
  const std::string_view serviceHost = kServiceHosts[size % kServiceHosts.size()];
  if (mayBeService(decoded, serviceHost) || mayBeService(encoded, serviceHost)) return 0;
  for (const TargetFrame frame : {TargetFrame::Main, TargetFrame::None}) {
    const NavigationDecision decision = decideNavigation(url, frame, {serviceHost, kDomain});
    if (decision.allow) fuzz::fail("a foreign http(s) page is never allowed into the main frame", url);
  }
  return 0;
}
