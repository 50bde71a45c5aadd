#include "links/join_link.h"

#include "net/uri_handle.h"
#include "net/url.h"

namespace tidewick {
namespace {

constexpr std::string_view kScheme = "tidewick";
constexpr std::string_view kJoinPart = "join";
constexpr std::size_t kMinCodeLength = 10;
constexpr std::size_t kMaxCodeLength = 100;

bool isCodeCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Appends the host and the decoded path components of `uri`, without the empty and "/" parts.
// False when a component does not decode (an escaped NUL, for one).
bool appendParts(GUri* uri, std::vector<std::string>& parts) {
  auto keep = [&parts](std::string part) {
    if (!part.empty() && part != "/") parts.push_back(std::move(part));
  };
  if (const char* host = g_uri_get_host(uri)) keep(host);
  const std::string_view path = g_uri_get_path(uri);
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string raw(path.substr(start, end - start));
    GCharPtr decoded{g_uri_unescape_string(raw.c_str(), nullptr)};
    if (!decoded) return false;
    keep(decoded.get());
    start = end + 1;
  }
  return true;
}

}  // namespace

bool isValidJoinCode(std::string_view code) {
  if (code.size() < kMinCodeLength || code.size() > kMaxCodeLength) return false;
  for (const char c : code) {
    if (!isCodeCharacter(c)) return false;
  }
  return true;
}

std::optional<std::string> joinCodeFromLink(std::string_view link) {
  // GUri lower-cases the scheme; the link's scheme must be "tidewick" exactly as written.
  if (urlParts(link).scheme != kScheme) return std::nullopt;
  UriPtr uri = parseEncodedUri(link);
  if (!uri) return std::nullopt;
  std::vector<std::string> parts;
  if (!appendParts(uri.get(), parts)) return std::nullopt;
  if (parts.size() < 2 || parts[0] != kJoinPart || !isValidJoinCode(parts[1])) return std::nullopt;
  return std::move(parts[1]);
}

std::optional<std::string> joinUrl(std::string_view home, std::string_view code) {
  return withPath(home, "/join/" + std::string(code));
}

std::optional<std::string> joinTarget(const std::vector<std::string>& links, std::string_view home) {
  // Only the first link of a call counts, whatever the others hold.
  if (links.empty()) return std::nullopt;
  std::optional<std::string> code = joinCodeFromLink(links.front());
  if (!code) return std::nullopt;
  return joinUrl(home, *code);
}

}  // namespace tidewick
