#include "main/url.h"

#include <glib.h>

#include <memory>

namespace tidewick {
namespace {

struct UriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriUnref>;

struct GFree {
  void operator()(char* text) const { g_free(text); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

// Parsed with the escapes kept, so that a "%2F" in a path stays data and is never turned into a separator.
UriPtr parseEncoded(std::string_view text) {
  std::string copy(text);
  return UriPtr(g_uri_parse(copy.c_str(), G_URI_FLAGS_ENCODED, nullptr));
}

}  // namespace

UrlParts urlParts(std::string_view url) {
  UrlParts parts;
  std::string copy(url);
  // GUri lower-cases the scheme it parses; the rules compare it as written.
  if (GCharPtr scheme{g_uri_parse_scheme(copy.c_str())}) parts.scheme = scheme.get();
  if (UriPtr uri = parseEncoded(url)) {
    const char* host = g_uri_get_host(uri.get());
    if (host && *host) parts.host = host;
  }
  return parts;
}

std::optional<std::string> appendPathComponent(std::string_view base, std::string_view relative) {
  UriPtr uri = parseEncoded(base);
  if (!uri) return std::nullopt;
  std::string path = g_uri_get_path(uri.get());
  if (path.empty() || path.back() != '/') path += '/';
  std::string relativeCopy(relative);
  GCharPtr escaped{g_uri_escape_string(relativeCopy.c_str(), G_URI_RESERVED_CHARS_ALLOWED_IN_PATH, FALSE)};
  path += escaped.get();
  GCharPtr joined{g_uri_join(G_URI_FLAGS_ENCODED, g_uri_get_scheme(uri.get()), g_uri_get_userinfo(uri.get()),
                             g_uri_get_host(uri.get()), g_uri_get_port(uri.get()), path.c_str(),
                             g_uri_get_query(uri.get()), g_uri_get_fragment(uri.get()))};
  if (!joined) return std::nullopt;
  return std::string(joined.get());
}

}  // namespace tidewick
