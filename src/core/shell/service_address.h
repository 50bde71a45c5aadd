// Where the service lives: HOME, HOST and the service domain.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tidewick {

inline constexpr std::string_view kDefaultBaseUrl = "https://app.tidewick.app/";
inline constexpr std::string_view kDefaultHost = "app.tidewick.app";
/// The parent domain of the service's hosts. Fixed: a configured base URL does not change it.
inline constexpr std::string_view kServiceDomain = "tidewick.app";

/// The hosts that are the service's: HOST, and the service domain with every host within it. They travel together
/// into every rule that tells the service from other sites.
struct ServiceScope {
  std::string_view host;
  std::string_view domain;
};

struct ServiceAddress {
  std::string home;  ///< The base URL every service request and page load starts from.
  std::string host;  ///< HOME's host as the engine writes it (see urlParts), or the default host when HOME has none.

  /// The service's hosts; a view into this address.
  ServiceScope scope() const { return ServiceScope{host, kServiceDomain}; }

  bool operator==(const ServiceAddress&) const = default;
};

/// The `TidewickURL` entry of the bundle information document (info.json) when it is text. Nothing when the
/// document is not a JSON object, has no such entry, or holds another type there (number, flag, array, null).
std::optional<std::string> configuredBaseUrl(std::string_view infoJson);

/// HOME and HOST from the configured base text, read as the engine reads the URL, so that HOST is the host the
/// engine reports for the service's pages. An http(s) URL becomes HOME with its start written as the engine writes
/// it (see engineWebUrl): "HTTP://127.1:8765/app" gives HOME "http://127.0.0.1:8765/app" and HOST "127.0.0.1". No
/// text, or text that is not an absolute URL, falls back to the default base URL: a wrapper without an address has
/// nothing to show. A URL of another scheme without a host is kept as HOME while HOST falls back to the default
/// host; but an http(s) URL whose host cannot be read (see urlParts), or whose path GUri cannot read for the
/// requests, falls back to the default base URL too, so the default host's cookies never travel to it.
ServiceAddress resolveServiceAddress(const std::optional<std::string>& configuredText);

}  // namespace tidewick
