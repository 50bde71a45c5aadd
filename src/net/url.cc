/*
 * Checks, splits and extends URLs with GLib's GUri. The scheme is read apart from the full parse,
 * so it can be set where the host is not.
 */
#include "net/url.h"

#include "net/uri_handle.h"

namespace tidewick {

bool isAbsoluteUrl(std::string_view text) { return parseEncodedUri(text) != nullptr; }

bool hostIsWithin(std::string_view host, std::string_view domain) {
  // Without this, an empty domain would match every host that ends in a dot.
  if (domain.empty()) return false;
  if (host == domain) return true;
  // The dot test keeps "notexample.com" out of "example.com" but lets "a.example.com" in; letter
  // case counts.
  return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

UrlParts urlParts(std::string_view url) {
  UrlParts parts;
  std::string copy(url);
  // GUri lower-cases the scheme it parses; the rules compare it as written.
  if (GCharPtr scheme{g_uri_parse_scheme(copy.c_str())}) parts.scheme = scheme.get();
  if (UriPtr uri = parseEncodedUri(url)) {
    const char* host = g_uri_get_host(uri.get());
    if (host && *host) parts.host = host;
  }
  return parts;
}

std::optional<std::string> appendPathComponent(std::string_view base, std::string_view relative) {
  UriPtr uri = parseEncodedUri(base);
  if (!uri) return std::nullopt;
  std::string path = g_uri_get_path(uri.get());
  if (path.empty() || path.back() != '/') path += '/';
  std::string relativeCopy(relative);
  // Slashes stay separators, while "?" and "%" become "%3F" and "%25", so the relative part cannot
  // begin a query.
  GCharPtr escaped{g_uri_escape_string(relativeCopy.c_str(), G_URI_RESERVED_CHARS_ALLOWED_IN_PATH, FALSE)};
  path += escaped.get();
  // The base's query and fragment are kept: "/a?x=1" with "api/tasks" gives "/a/api/tasks?x=1".
  GCharPtr joined{g_uri_join(G_URI_FLAGS_ENCODED, g_uri_get_scheme(uri.get()), g_uri_get_userinfo(uri.get()),
                             g_uri_get_host(uri.get()), g_uri_get_port(uri.get()), path.c_str(),
                             g_uri_get_query(uri.get()), g_uri_get_fragment(uri.get()))};
  if (!joined) return std::nullopt;
  return std::string(joined.get());
}

}  // namespace tidewick
