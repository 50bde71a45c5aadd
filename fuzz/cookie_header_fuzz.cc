// The Cookie header of the native requests holds exactly the cookies of the service's host: never one whose domain
// does not match the host, never a secure one when the service address is plain http, and every other one in store
// order. The reference matches by labels: the host's labels end with all of the domain's (dots at the domain's
// ends dropped, at least one label left).
//
// Input: the service address on the first line, then one cookie a line:
// "<S for secure, anything else for not>\t<domain>\t<name>\t<value>".
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/url.h"
#include "oracle.h"
#include "shell/service_address.h"
#include "tasks/cookie_header.h"

namespace tidewick {
namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool domainMatches(std::string_view host, std::string_view domain) {
  const std::size_t first = domain.find_first_not_of('.');
  if (first == std::string_view::npos) return false;
  domain = domain.substr(first, domain.find_last_not_of('.') - first + 1);
  const std::vector<std::string_view> hostLabels = split(host, '.');
  const std::vector<std::string_view> domainLabels = split(domain, '.');
  if (domainLabels.size() > hostLabels.size()) return false;
  for (std::size_t i = 1; i <= domainLabels.size(); ++i) {
    if (hostLabels[hostLabels.size() - i] != domainLabels[domainLabels.size() - i]) return false;
  }
  return true;
}

}  // namespace
}  // namespace tidewick

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tidewick;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> lines = split(input, '\n');
  // The address is worked out again only when it changes: the cookies are what this target is about.
  static std::string lastHome;
  static ServiceAddress address = resolveServiceAddress(std::nullopt);
  static bool https = true;
  if (lines[0] != lastHome) {
    lastHome = lines[0];
    address = resolveServiceAddress(lastHome);
    https = g_ascii_strcasecmp(urlParts(address.home).scheme.c_str(), "https") == 0;
  }

  std::vector<CookieRecord> cookies;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string_view> fields = split(lines[i], '\t');
    const auto field = [&fields](std::size_t n) { return std::string(n < fields.size() ? fields[n] : ""); };
    cookies.push_back({field(2), field(3), field(1), field(0) == "S"});
  }

  std::string expected;
  for (const CookieRecord& cookie : cookies) {
    if (!domainMatches(address.host, cookie.domain) || (cookie.secure && !https)) continue;
    if (!expected.empty()) expected += "; ";
    expected += cookie.name + "=" + cookie.value;
  }
  const std::string header = sessionCookieHeader(cookies, address.host, https);
  if (header != expected) {
    // Tell apart a cookie sent that must not go from one left out that belongs.
    for (const CookieRecord& cookie : cookies) {
      if (header.find(cookie.name + "=" + cookie.value) == std::string::npos) continue;
      if (expected.find(cookie.name + "=" + cookie.value) != std::string::npos) continue;
      if (cookie.secure && !https) fuzz::fail("no secure cookie over plain http", input);
      fuzz::fail("no cookie whose domain does not match the host", input);
    }
    fuzz::fail("every cookie of the host in store order", input);
  }
  return 0;
}
