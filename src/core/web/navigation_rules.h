// What the web view may load, and who gets the camera and microphone.
#pragma once

#include <optional>
#include <string_view>

#include "shell/service_address.h"

namespace tidewick {

/// True when `host` is the service's: equal to the scope's host, equal to its domain, or ending in "." followed
/// by its domain. Exact and case-sensitive on the host text as the web view reports it.
bool isServiceHost(std::string_view host, ServiceScope service);

/// The frame a navigation is meant for; None is a navigation that asks for a new window.
enum class TargetFrame { None, Main, Sub };

struct NavigationDecision {
  bool allow = true;
  /// Hand the URL to the desktop's default browser before cancelling.
  bool openInBrowser = false;

  bool operator==(const NavigationDecision&) const = default;
};

/// A page of the service: an exactly "http"/"https" URL whose host can be read (see urlParts) and is a service
/// host. An http(s) URL whose host cannot be read is nobody's page, so not the service's.
bool isServicePage(std::optional<std::string_view> url, ServiceScope service);

/// Service pages, sub-frames, URLs without a host and schemes other than exactly "http"/"https" stay in the view;
/// an http(s) page of another site meant for the main frame or a new window goes to the default browser and the
/// navigation is cancelled. An http(s) URL meant for the main frame or a new window whose host cannot be read is
/// cancelled and goes nowhere: it is not the service's, and text we cannot read is not handed to another program
/// to read its own way. A missing or empty URL is allowed.
NavigationDecision decideNavigation(std::optional<std::string_view> url, TargetFrame frame, ServiceScope service);

/// Whether a page's request for a new window hands its URL to the desktop. No window is ever created either
/// way. Every URL goes out except none at all, local files and scheme-less text (a page must not make the desktop
/// open files of this machine), and http(s) URLs whose host cannot be read (as for navigation).
bool popupOpensInBrowser(std::optional<std::string_view> url);

/// Camera and microphone go to service hosts only; a missing or empty origin host is denied.
bool grantsMediaAccess(std::optional<std::string_view> originHost, ServiceScope service);

}  // namespace tidewick
