// The Cookie header for the native task requests, built from the web view's cookies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tidewick {

/// The attributes of one cookie of the web view's store that the header rule reads.
struct CookieRecord {
  std::string name;
  std::string value;
  std::string domain;  ///< Host-only cookies carry the bare host, domain cookies usually a leading ".".
  bool secure = false;
};

/// "name=value" of every cookie of `host` or one of its parent domains, in store order, joined by "; ".
/// A cookie's domain counts without its leading and trailing dots; matching is exact and case-sensitive.
/// Cookies marked secure are left out unless the service is reached over https (`serviceIsHttps`), so they
/// never travel in clear text. Empty when no cookie qualifies.
std::string sessionCookieHeader(const std::vector<CookieRecord>& cookies, std::string_view host, bool serviceIsHttps);

}  // namespace tidewick
