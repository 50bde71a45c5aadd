#include "net/url.h"

#include "net/uri_handle.h"

namespace tidewick {
namespace {

// GLib's lenient reading and the engine part ways on two characters of the authority: a backslash ends the
// authority for the engine (so evil.example owns "https://evil.example<backslash>@svc/"), and ";" ends the host for
// GLib. Where either stands there, the host is not read at all.
bool authorityIsAmbiguous(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || url.substr(colon + 1, 2) != "//") return false;
  const std::string_view rest = url.substr(colon + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('\\') != std::string_view::npos) return true;
  const std::size_t at = authority.rfind('@');
  const std::string_view hostAndPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
  return hostAndPort.find(';') != std::string_view::npos;
}

// Percent-escapes every byte that may not stand in a path (a "/" stays a separator), as g_uri_escape_string does,
// but over all of `text`: GLib's escapers stop at a NUL byte, and "..\0" cut off there leaves a dot segment.
std::string escapePath(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  constexpr std::string_view kKept = "-._~" G_URI_RESERVED_CHARS_ALLOWED_IN_PATH;
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (g_ascii_isalnum(c) || kKept.find(c) != std::string_view::npos) {
      escaped += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      escaped += '%';
      escaped += kHexDigits[byte >> 4];
      escaped += kHexDigits[byte & 0xF];
    }
  }
  return escaped;
}

// `uri` written out again with `path` (escaped) and `query` (null: none) in place of its own.
std::optional<std::string> rebuilt(GUri* uri, const std::string& path, const char* query) {
  GCharPtr joined{g_uri_join(G_URI_FLAGS_ENCODED, g_uri_get_scheme(uri), g_uri_get_userinfo(uri), g_uri_get_host(uri),
                             g_uri_get_port(uri), path.c_str(), query, g_uri_get_fragment(uri))};
  if (!joined) return std::nullopt;
  return std::string(joined.get());
}

}  // namespace

std::string engineUrlText(std::string_view url) {
  const auto controlOrSpace = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!url.empty() && controlOrSpace(url.front())) url.remove_prefix(1);
  while (!url.empty() && controlOrSpace(url.back())) url.remove_suffix(1);
  std::string text;
  text.reserve(url.size());
  for (const char c : url) {
    if (c != '\t' && c != '\n' && c != '\r') text += c;
  }
  return text;
}

bool isAbsoluteUrl(std::string_view text) { return parseEncodedUri(text) != nullptr; }

bool hostIsWithin(std::string_view host, std::string_view domain) {
  if (domain.empty()) return false;
  if (host == domain) return true;
  return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

UrlParts urlParts(std::string_view url) {
  UrlParts parts;
  const std::string copy = engineUrlText(url);
  // GUri lower-cases the scheme it parses; the rules compare it as written.
  if (GCharPtr scheme{g_uri_parse_scheme(copy.c_str())}) parts.scheme = scheme.get();
  // GUri would read up to a NUL byte, the engine past it.
  if (copy.find('\0') != std::string::npos || authorityIsAmbiguous(copy)) return parts;
  // Lenient like the engine: an escape it lets through must not make a URL look host-less.
  const UriPtr uri(
      g_uri_parse(copy.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), nullptr));
  if (uri) {
    const char* host = g_uri_get_host(uri.get());
    if (host && *host) parts.host = host;
  }
  return parts;
}

bool isWebScheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

bool isHttpsUrl(std::string_view url) { return g_ascii_strcasecmp(urlParts(url).scheme.c_str(), "https") == 0; }

std::optional<std::string> appendPathComponent(std::string_view base, std::string_view relative) {
  UriPtr uri = parseEncodedUri(base);
  if (!uri) return std::nullopt;
  std::string path = g_uri_get_path(uri.get());
  if (path.empty() || path.back() != '/') path += '/';
  path += escapePath(relative);
  return rebuilt(uri.get(), path, g_uri_get_query(uri.get()));
}

std::optional<std::string> withPath(std::string_view base, std::string_view path) {
  UriPtr uri = parseEncodedUri(base);
  if (!uri) return std::nullopt;
  return rebuilt(uri.get(), escapePath(path), nullptr);
}

}  // namespace tidewick
