#include "tasks/cookie_header.h"

#include "net/url.h"

namespace tidewick {
namespace {

// The cookie's domain without its leading and trailing dots: ".example.com." and "example.com" are the same.
// A domain made only of dots comes out empty and so belongs to no host.
std::string_view bareDomain(std::string_view domain) {
  while (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  while (!domain.empty() && domain.back() == '.') domain.remove_suffix(1);
  return domain;
}

}  // namespace

std::string sessionCookieHeader(const std::vector<CookieRecord>& cookies, std::string_view host, bool serviceIsHttps) {
  std::string header;
  for (const CookieRecord& cookie : cookies) {
    if (!hostIsWithin(host, bareDomain(cookie.domain))) continue;
    // A secure cookie must not travel over plain http.
    if (cookie.secure && !serviceIsHttps) continue;
    if (!header.empty()) header += "; ";
    header += cookie.name;
    header += '=';
    header += cookie.value;
  }
  return header;
}

}  // namespace tidewick
