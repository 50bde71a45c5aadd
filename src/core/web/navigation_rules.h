// What the web view may load, and who gets the camera and microphone.
#pragma once

#include <optional>
#include <string_view>

#include "shell/service_address.h"

namespace tidewick {

/// True when `host` is the service's: equal to the scope's host, equal to its domain, or ending in "." followed
/// by its domain. Exact and case-sensitive on the host text as the web engine writes it (see urlParts), which the
/// scope's host is written as too.
bool isServiceHost(std::string_view host, ServiceScope service);

/// The frame a navigation is meant for; None is a navigation that asks for a new window.
enum class TargetFrame { None, Main, Sub };

struct NavigationDecision {
  bool allow = true;
  /// Hand the URL to the desktop before cancelling: the default browser for a web link, the mail program for mailto.
  bool openInBrowser = false;

  bool operator==(const NavigationDecision&) const = default;
};

/// A page of the service: an exactly "http"/"https" URL whose host can be read (see urlParts) and is a service
/// host. An http(s) URL whose host cannot be read is nobody's page, so not the service's.
bool isServicePage(std::optional<std::string_view> url, ServiceScope service);

/// Service pages and sub-frames stay in the view; an http(s) page of another site meant for the main frame or a
/// new window goes to the default browser and the navigation is cancelled. An http(s) URL meant for the main frame
/// or a new window whose host cannot be read is cancelled and goes nowhere: it is not the service's, and text we
/// cannot read is not handed to another program to read its own way. Of the other schemes (exactly as the engine
/// hands them over, in lower case), the main frame takes only "about" (the engine's own blank page); "mailto" goes
/// to the desktop's mail program, and every other one (another program's scheme, javascript, data, blob, file) is
/// cancelled and handed to nobody: no page starts a program of the desktop or replaces itself with a local file or
/// a document of its own making. A new window of such a scheme is left to the pop-up rule, which the engine asks
/// next; a sub-frame loads what its page gives it. A missing or empty URL is allowed.
NavigationDecision decideNavigation(std::optional<std::string_view> url, TargetFrame frame, ServiceScope service);

/// Whether a page's request for a new window hands its URL to the desktop. No window is ever created either
/// way. Only http(s) URLs whose host can be read (as for navigation) and "mailto" URLs go out, to the default
/// browser and the mail program; every other scheme, and scheme-less text, is refused.
bool popupOpensInBrowser(std::optional<std::string_view> url);

/// Camera and microphone go to service hosts only; a missing or empty origin host is denied.
bool grantsMediaAccess(std::optional<std::string_view> originHost, ServiceScope service);

}  // namespace tidewick
