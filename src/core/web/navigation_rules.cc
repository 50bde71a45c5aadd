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

namespace {

bool isMailScheme(std::string_view scheme) { return scheme == "mailto"; }

// What the engine loads in place of its own, from nothing outside the page: the blank page, a frame's srcdoc.
bool isEngineScheme(std::string_view scheme) { return scheme == "about"; }

}  // namespace

NavigationDecision decideNavigation(std::optional<std::string_view> url, TargetFrame frame, ServiceScope service) {
  constexpr NavigationDecision kAllow{true, false};
  constexpr NavigationDecision kCancel{false, false};
  if (!url || url->empty()) return kAllow;
  const UrlParts parts = urlParts(*url);
  if (!isWebScheme(parts.scheme)) {
    // A frame loads what its page puts there, and a new window is the pop-up rule's to refuse or hand out.
    if (frame != TargetFrame::Main || isEngineScheme(parts.scheme)) return kAllow;
    return isMailScheme(parts.scheme) ? NavigationDecision{false, true} : kCancel;
  }
  if (parts.host && isServiceHost(*parts.host, service)) return kAllow;
  if (frame == TargetFrame::Sub) return kAllow;
  if (!parts.host) return kCancel;
  return NavigationDecision{false, true};
}

bool popupOpensInBrowser(std::optional<std::string_view> url) {
  if (!url || url->empty()) return false;
  const UrlParts parts = urlParts(*url);
  if (isWebScheme(parts.scheme)) return parts.host.has_value();
  return isMailScheme(parts.scheme);
}

bool grantsMediaAccess(std::optional<std::string_view> originHost, ServiceScope service) {
  if (!originHost || originHost->empty()) return false;
  return isServiceHost(*originHost, service);
}

}  // namespace tidewick
