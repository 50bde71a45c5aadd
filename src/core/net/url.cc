#include "net/url.h"

#include <algorithm>

#include "net/uri_handle.h"
#include "net/web_host.h"
#include "text/unicode_text.h"

namespace tidewick {
namespace {

// The authority as a reader of RFC 3986 (GLib, and the programs the desktop starts) delimits it: after "//", up to
// the first "/", "?" or "#". Nothing when the URL has no "//" after its scheme.
std::optional<std::string_view> rfcAuthority(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || url.substr(colon + 1, 2) != "//") return std::nullopt;
  const std::string_view rest = url.substr(colon + 3);
  return rest.substr(0, rest.find_first_of("/?#"));
}

// A backslash ends the authority for the engine, not for such a reader: evil.example owns
// "https://evil.example<backslash>@svc/" for the one, svc for the other.
bool backslashInAuthority(std::string_view url) {
  const std::optional<std::string_view> authority = rfcAuthority(url);
  return authority && authority->find('\\') != std::string_view::npos;
}

// GLib's lenient reading ends the host at ";", where the engine keeps it in the host.
bool semicolonInHost(std::string_view url) {
  const std::optional<std::string_view> authority = rfcAuthority(url);
  if (!authority) return false;
  const std::size_t at = authority->rfind('@');
  const std::string_view hostAndPort = at == std::string_view::npos ? *authority : authority->substr(at + 1);
  return hostAndPort.find(';') != std::string_view::npos;
}

// `text` with every byte that `kept` does not keep written as "%" and two hexadecimal digits.
template <typename Kept>
std::string percentEncoded(std::string_view text, const Kept& kept) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    if (kept(c)) {
      encoded += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      encoded += '%';
      encoded += kHexDigits[byte >> 4];
      encoded += kHexDigits[byte & 0xF];
    }
  }
  return encoded;
}

// The user name and password as the engine writes them: each percent-encoded where the standard's userinfo set
// says (an "@" of theirs among them), the password after the first ":", nothing at all when both are empty.
std::string engineUserInfo(std::string_view userInfo) {
  const auto kept = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte <= 0x7E && std::string_view(" \"#<>?`{}/:;=@[\\]^|").find(c) == std::string_view::npos;
  };
  const std::size_t colon = userInfo.find(':');
  const std::string name = percentEncoded(userInfo.substr(0, colon), kept);
  const std::string password = colon == std::string_view::npos ? "" : percentEncoded(userInfo.substr(colon + 1), kept);
  if (name.empty() && password.empty()) return "";
  return password.empty() ? name + "@" : name + ":" + password + "@";
}

// The start of an http(s) URL as the engine reads it (the WHATWG URL standard's authority states for its special
// schemes): any run of slashes and backslashes after the colon, then the authority up to the next slash,
// backslash, "?" or "#", the user info up to its last "@", the port after the last ":" outside brackets.
struct WebAuthority {
  std::string scheme;        // In lower case.
  std::string userInfo;      // As the engine writes it, with its "@"; empty when there is none.
  std::string host;          // As webHost writes it.
  std::optional<long> port;  // Absent when there is none, or it is the scheme's own.
  std::string_view rest;     // The path, query and fragment, as written.
};

std::optional<WebAuthority> readWebAuthority(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  WebAuthority parts;
  parts.scheme = asciiLowerCase(url.substr(0, colon));
  if (!isWebScheme(parts.scheme)) return std::nullopt;
  std::string_view rest = url.substr(colon + 1);
  rest.remove_prefix(std::min(rest.find_first_not_of("/\\"), rest.size()));
  const std::size_t authorityEnd = std::min(rest.find_first_of("/\\?#"), rest.size());
  std::string_view hostAndPort = rest.substr(0, authorityEnd);
  parts.rest = rest.substr(authorityEnd);
  if (const std::size_t at = hostAndPort.rfind('@'); at != std::string_view::npos) {
    parts.userInfo = engineUserInfo(hostAndPort.substr(0, at));
    hostAndPort.remove_prefix(at + 1);
  }
  std::size_t portColon = std::string_view::npos;
  bool insideBrackets = false;
  for (std::size_t i = 0; i < hostAndPort.size() && portColon == std::string_view::npos; ++i) {
    if (hostAndPort[i] == '[') insideBrackets = true;
    if (hostAndPort[i] == ']') insideBrackets = false;
    if (hostAndPort[i] == ':' && !insideBrackets) portColon = i;
  }
  const std::string_view hostText = hostAndPort.substr(0, portColon);
  if (hostText.empty()) return std::nullopt;
  if (portColon != std::string_view::npos) {
    const std::string_view digits = hostAndPort.substr(portColon + 1);
    long port = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      port = std::min(port * 10 + (c - '0'), 65536L);
    }
    if (port > 65535) return std::nullopt;
    const long ownPort = parts.scheme == "https" ? 443 : 80;
    if (!digits.empty() && port != ownPort) parts.port = port;
  }
  std::optional<std::string> host = webHost(hostText);
  if (!host) return std::nullopt;
  parts.host = std::move(*host);
  return parts;
}

// Percent-escapes every byte that may not stand in a path (a "/" stays a separator), as g_uri_escape_string does,
// but over all of `text`: GLib's escapers stop at a NUL byte, and "..\0" cut off there leaves a dot segment.
std::string escapePath(std::string_view text) {
  constexpr std::string_view kKept = "-._~" G_URI_RESERVED_CHARS_ALLOWED_IN_PATH;
  return percentEncoded(text,
                        [kKept](char c) { return g_ascii_isalnum(c) || kKept.find(c) != std::string_view::npos; });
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
  if (copy.find('\0') != std::string::npos || backslashInAuthority(copy)) return parts;
  if (isWebScheme(asciiLowerCase(parts.scheme))) {
    if (std::optional<WebAuthority> authority = readWebAuthority(copy)) parts.host = std::move(authority->host);
    return parts;
  }
  if (semicolonInHost(copy)) return parts;
  // Lenient like the engine: an escape it lets through must not make a URL look host-less.
  const UriPtr uri(
      g_uri_parse(copy.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), nullptr));
  if (uri) {
    const char* host = g_uri_get_host(uri.get());
    if (host && *host) parts.host = host;
  }
  return parts;
}

std::optional<std::string> engineWebUrl(std::string_view url) {
  const std::string copy = engineUrlText(url);
  if (copy.find('\0') != std::string::npos || backslashInAuthority(copy)) return std::nullopt;
  const std::optional<WebAuthority> parts = readWebAuthority(copy);
  if (!parts) return std::nullopt;
  std::string text = parts->scheme + "://";
  text += parts->userInfo;
  text += parts->host.find(':') == std::string::npos ? parts->host : "[" + parts->host + "]";
  if (parts->port) text += ":" + std::to_string(*parts->port);
  // A web URL's path is never empty, and the engine reads a backslash in it as a slash: written as one, no reader
  // can take what follows for the authority.
  std::string rest(parts->rest);
  for (char& c : rest) {
    if (c == '?' || c == '#') break;
    if (c == '\\') c = '/';
  }
  if (!rest.starts_with('/')) text += '/';
  text += rest;
  return text;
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
