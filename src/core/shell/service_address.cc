#include "shell/service_address.h"

#include <simdjson.h>

#include "net/url.h"
#include "text/unicode_text.h"

namespace tidewick {

std::optional<std::string> configuredBaseUrl(std::string_view infoJson) {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(infoJson.data(), infoJson.size()).get(root) != simdjson::SUCCESS) return std::nullopt;
  simdjson::dom::object info;
  if (root.get_object().get(info) != simdjson::SUCCESS) return std::nullopt;
  std::string_view url;
  if (info["TidewickURL"].get_string().get(url) != simdjson::SUCCESS) return std::nullopt;
  return std::string(url);
}

ServiceAddress resolveServiceAddress(const std::optional<std::string>& configuredText) {
  std::string home(kDefaultBaseUrl);
  // As the engine reads it: every request built from HOME then goes where the page loads from, and HOST is the host
  // the engine reports for the service's pages.
  const std::optional<std::string> text = configuredText ? std::optional(engineUrlText(*configuredText)) : std::nullopt;
  if (text && isWebScheme(asciiLowerCase(urlParts(*text).scheme))) {
    // The requests are built from HOME by GUri, which must read it whole.
    if (const std::optional<std::string> web = engineWebUrl(*text); web && isAbsoluteUrl(*web)) home = *web;
  } else if (text && isAbsoluteUrl(*text)) {
    home = *text;
  }
  std::optional<std::string> host = urlParts(home).host;
  return ServiceAddress{home, host ? *host : std::string(kDefaultHost)};
}

}  // namespace tidewick
