#include "web/navigation_rules.h"

#include <glib.h>

#include <string>

#include "net/url.h"

namespace tidewick {

bool isServiceHost(std::string_view host, ServiceScope service) {
  return host == service.host || hostIsWithin(host, service.domain);
}

bool isServicePage(std::optional<std::string_view> url, ServiceScope service) {
  if (!url) return false;
  const UrlParts parts = urlParts(*url);
  return isWebScheme(parts.scheme) && parts.host && isServiceHost(*parts.host, service);
}

NavigationDecision decideNavigation(std::optional<std::string_view> url, TargetFrame frame, ServiceScope service) {
  constexpr NavigationDecision kAllow{true, false};
  if (!url || url->empty()) return kAllow;
  const UrlParts parts = urlParts(*url);
  // Only web links leave the view; other schemes are the engine's or the desktop's business.
  if (!isWebScheme(parts.scheme)) return kAllow;
  if (parts.host && isServiceHost(*parts.host, service)) return kAllow;
  if (frame == TargetFrame::Sub) return kAllow;
  if (!parts.host) return NavigationDecision{false, false};
  return NavigationDecision{false, true};
}

bool popupOpensInBrowser(std::optional<std::string_view> url) {
  if (!url || url->empty()) return false;
  const UrlParts parts = urlParts(*url);
  if (parts.scheme.empty()) return false;
  if (isWebScheme(parts.scheme)) return parts.host.has_value();
  return g_ascii_strcasecmp(parts.scheme.c_str(), "file") != 0;
}

bool grantsMediaAccess(std::optional<std::string_view> originHost, ServiceScope service) {
  if (!originHost || originHost->empty()) return false;
  return isServiceHost(*originHost, service);
}

}  // namespace tidewick
