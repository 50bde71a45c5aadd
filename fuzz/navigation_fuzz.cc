// Two properties over any text, read as a URL.
//
// The main-frame rule never lets a foreign web page into the window: for any URL the web engine reads with the
// scheme "http" or "https" and a host that is not a service host, a main-frame or new-window navigation is
// cancelled. The engine's reading: C0 controls and spaces dropped at either end and ASCII tabs and newlines
// anywhere, as every WHATWG URL parser does first; then its host, which counts as the service's here when any of
// several readings makes it so (GUri's relaxed parse, with a backslash before the query read as a slash; the
// standard's split of the authority, the host then percent-decoded and lower-cased, put through GLib's IDNA,
// read as an IPv4 address by the C library's inet_aton or as an IPv6 address by its inet_pton). A URL whose host
// cannot be read that way (a NUL byte inside, which GUri would stop at) is foreign.
//
// The same text as the configured address reads both ways: a web HOME is a service page whose address resolves
// to itself again, and for a host of ASCII characters HOST is one of the readings above of the host the text
// names.
#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/url.h"
#include "oracle.h"
#include "shell/service_address.h"
#include "web/navigation_rules.h"

namespace tidewick {
namespace {

constexpr std::string_view kDomain = "tidewick.app";
// The built-in host, and the loopback addresses a configured local service has.
constexpr std::array<std::string_view, 3> kServiceHosts = {"app.tidewick.app", "127.0.0.1", "::1"};

// The host GUri's relaxed parse reads, with and without its escapes decoded; nothing when it reads none.
std::optional<std::string> relaxedHost(const std::string& url, GUriFlags flags) {
  GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_PARSE_RELAXED | flags), nullptr);
  if (!uri) return std::nullopt;
  std::optional<std::string> host;
  if (const char* text = g_uri_get_host(uri)) host = text;
  g_uri_unref(uri);
  return host;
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

// The host text of a web URL as the standard splits its authority: every slash and backslash after the colon
// skipped, the authority up to the next slash, backslash, "?" or "#", the host after its last "@", up to the port's
// ":" (after the "]" of an IPv6 address).
std::string_view authorityHost(std::string_view url) {
  std::string_view rest = url.substr(url.find(':') + 1);
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  rest = rest.substr(0, rest.find_first_of("/\\?#"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  if (rest.starts_with('[')) {
    const std::size_t close = rest.find(']');
    return close == std::string_view::npos ? rest : rest.substr(0, close + 1);
  }
  return rest.substr(0, rest.find(':'));
}

std::string lowered(std::string_view text) {
  gchar* lower = g_ascii_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string result(lower);
  g_free(lower);
  return result;
}

// The C library's reading of an IPv4 address in the notations of inet_aton, which the standard took over, with
// its two additions: an empty hexadecimal number ("0x") is 0, and one dot may end the address.
std::optional<std::string> inetAtonAddress(std::string name) {
  if (name.ends_with('.')) name.pop_back();
  std::string parts;
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t dot = name.find('.', start);
    if (dot == std::string::npos) dot = name.size();
    std::string part = name.substr(start, dot - start);
    if (part == "0x" || part == "0X") part = "0";
    parts += (start == 0 ? "" : ".") + part;
    start = dot + 1;
  }
  in_addr address{};
  if (parts.empty() || inet_aton(parts.c_str(), &address) == 0) return std::nullopt;
  char text[INET_ADDRSTRLEN];
  return std::string(inet_ntop(AF_INET, &address, text, sizeof text));
}

// The C library's reading of a bracketed IPv6 address, written back by it.
std::optional<std::string> inetPtonAddress(std::string_view bracketed) {
  if (bracketed.size() < 2 || bracketed.front() != '[' || bracketed.back() != ']') return std::nullopt;
  const std::string inside(bracketed.substr(1, bracketed.size() - 2));
  in6_addr address{};
  if (inet_pton(AF_INET6, inside.c_str(), &address) != 1) return std::nullopt;
  char text[INET6_ADDRSTRLEN];
  return std::string(inet_ntop(AF_INET6, &address, text, sizeof text));
}

// The name through GLib's IDNA one label at a time, the labels split at the full stops IDNA reads as dots: GLib
// refuses some names whole (a long label of digits) whose labels it maps one by one.
std::optional<std::string> labelwiseIdna(const std::string& name) {
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return std::nullopt;
  std::string result;
  std::string label;
  const auto endLabel = [&] {
    gchar* ascii = g_hostname_to_ascii(label.c_str());
    result += ascii ? ascii : lowered(label);
    g_free(ascii);
    label.clear();
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    const std::string_view rest = std::string_view(name).substr(i);
    const std::size_t dot = rest.starts_with('.') ? 1
                            : rest.starts_with("\u3002") || rest.starts_with("\uff0e") || rest.starts_with("\uff61")
                                ? 3
                                : 0;
    if (dot == 0) {
      label += name[i];
      continue;
    }
    endLabel();
    result += '.';
    i += dot - 1;
  }
  endLabel();
  return result;
}

// Every reading of the standard's host text: as it is, decoded, lower-cased, through GLib's IDNA (whole and label
// by label), as an IPv4 or an IPv6 address.
std::vector<std::string> hostReadings(std::string_view hostText) {
  std::vector<std::string> readings{std::string(hostText)};
  const std::string text(hostText);
  if (gchar* decoded = g_uri_unescape_string(text.c_str(), nullptr)) {
    readings.emplace_back(decoded);
    g_free(decoded);
  }
  const std::size_t written = readings.size();
  for (std::size_t i = 0; i < written; ++i) {
    const std::string reading = readings[i];
    readings.push_back(lowered(reading));
    // GLib reads its argument as UTF-8 without checking, past the end of bytes that are none.
    if (!g_utf8_validate(reading.data(), static_cast<gssize>(reading.size()), nullptr)) continue;
    if (gchar* ascii = g_hostname_to_ascii(reading.c_str())) {
      readings.emplace_back(ascii);
      g_free(ascii);
    }
    if (std::optional<std::string> labelwise = labelwiseIdna(reading)) readings.push_back(*labelwise);
  }
  for (std::size_t i = 0, count = readings.size(); i < count; ++i) {
    if (std::optional<std::string> ipv4 = inetAtonAddress(readings[i])) readings.push_back(*ipv4);
    if (std::optional<std::string> ipv6 = inetPtonAddress(readings[i])) readings.push_back(*ipv6);
  }
  return readings;
}

// Generous on purpose: a host counts as the service's under any of the readings, in any letter case, so that the
// property names only pages that are foreign however one reads them.
bool mayBeService(const std::optional<std::string>& host, std::string_view serviceHost) {
  if (!host) return false;
  return isServiceHost(*host, {serviceHost, kDomain}) || isServiceHost(lowered(*host), {serviceHost, kDomain});
}

bool isAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

void checkTheConfiguredAddress(const std::string& url, const std::string& parsed) {
  const ServiceAddress address = resolveServiceAddress(url);
  if (!isWebScheme(lowered(urlParts(address.home).scheme))) return;
  if (!isServicePage(address.home, address.scope())) fuzz::fail("a web HOME is a service page", url);
  if (resolveServiceAddress(address.home) != address) fuzz::fail("HOME resolves to itself again", url);
  if (address.home == kDefaultBaseUrl || !isAscii(parsed)) return;
  const std::string_view hostText = authorityHost(parsed);
  gchar* decoded = g_uri_unescape_string(std::string(hostText).c_str(), nullptr);
  const bool asciiHost = decoded && isAscii(decoded);
  g_free(decoded);
  if (!asciiHost) return;
  for (const std::string& reading : hostReadings(hostText)) {
    if (reading == address.host) return;
  }
  // inet_ntop writes an IPv4 tail in dots where the engine writes hexadecimal pieces: the same address either way.
  const std::optional<std::string> ipv6 = inetPtonAddress(hostText);
  if (ipv6 && ipv6 == inetPtonAddress("[" + address.host + "]")) return;
  fuzz::fail("HOST is a reading of the configured host", url);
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
  // GUri stops at a NUL byte, where the engine reads on: no host can be read then.
  const bool readable = parsed.find('\0') == std::string::npos;
  if (readable) checkTheConfiguredAddress(url, parsed);
  // The engine reads a backslash before the query as a slash in a web URL: "https://evil.example\@svc/" is
  // evil.example's page.
  std::string engineText = parsed;
  for (char& c : engineText) {
    if (c == '?' || c == '#') break;
    if (c == '\\') c = '/';
  }
  std::vector<std::optional<std::string>> hosts;
  if (readable) {
    hosts.push_back(relaxedHost(engineText, G_URI_FLAGS_NONE));
    hosts.push_back(relaxedHost(engineText, G_URI_FLAGS_ENCODED));
    for (std::string& reading : hostReadings(authorityHost(parsed))) hosts.emplace_back(std::move(reading));
  }
  // One service host per input, taken by its length, keeps each run short.
  const std::string_view serviceHost = kServiceHosts[size % kServiceHosts.size()];
  for (const std::optional<std::string>& host : hosts) {
    if (mayBeService(host, serviceHost)) return 0;
  }
  for (const TargetFrame frame : {TargetFrame::Main, TargetFrame::None}) {
    const NavigationDecision decision = decideNavigation(url, frame, {serviceHost, kDomain});
    if (decision.allow) fuzz::fail("a foreign http(s) page is never allowed into the main frame", url);
  }
  return 0;
}
