#include "web/page_requests.h"

#include <algorithm>

#include "handles/glib_handle.h"
#include "net/uri_handle.h"
#include "net/url.h"
#include "web/navigation_rules.h"

namespace tidewick {

bool grantsPermission(PermissionKind kind, std::optional<std::string_view> pageUrl, ServiceScope service) {
  switch (kind) {
    case PermissionKind::CameraOrMicrophone:
    case PermissionKind::DeviceList:
    case PermissionKind::Notifications: return isServicePage(pageUrl, service);
    default: return false;
  }
}

namespace {

// "scheme://host[:port]" of a web URL, as the engine writes an origin; nothing for a URL it cannot read.
std::optional<std::string> originOf(std::string_view url) {
  const std::string text(url);
  const UriPtr uri{
      g_uri_parse(text.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), nullptr)};
  if (!uri || !g_uri_get_host(uri.get())) return std::nullopt;
  const GCharPtr scheme{g_ascii_strdown(g_uri_get_scheme(uri.get()), -1)};
  std::string host = g_uri_get_host(uri.get());
  if (host.find(':') != std::string::npos) host = "[" + host + "]";  // an IPv6 address
  std::string origin = std::string(scheme.get()) + "://" + host;
  if (const int port = g_uri_get_port(uri.get()); port != -1) origin += ":" + std::to_string(port);
  return origin;
}

}  // namespace

std::vector<std::string> notificationOrigins(const ServiceAddress& address) {
  std::vector<std::string> origins;
  const auto add = [&origins](std::string_view url) {
    const std::optional<std::string> origin = originOf(url);
    if (origin && std::find(origins.begin(), origins.end(), *origin) == origins.end()) origins.push_back(*origin);
  };
  if (isServicePage(address.home, address.scope())) add(address.home);
  add("https://" + std::string(kServiceDomain) + "/");
  add("https://" + std::string(kDefaultHost) + "/");
  return origins;
}

bool downloadAsksWhereToSave(std::optional<std::string_view> pageUrl, std::optional<std::string_view> downloadUrl,
                             TargetFrame startedIn, ServiceScope service) {
  if (!isServicePage(pageUrl, service) || !downloadUrl) return false;
  std::string_view source = *downloadUrl;
  // A blob: URL carries the origin of the page that made it.
  constexpr std::string_view kBlob = "blob:";
  if (source.starts_with(kBlob)) return isServicePage(source.substr(kBlob.size()), service);
  if (isServicePage(source, service)) return true;
  // A web URL of another host that the service page's own frame went to: the service's storage.
  if (startedIn != TargetFrame::Main) return false;
  const UrlParts parts = urlParts(source);
  return isWebScheme(parts.scheme) && parts.host.has_value();
}

}  // namespace tidewick
