// What the web view calls itself to the service.
#pragma once

#include <string>
#include <string_view>

namespace tidewick {

/// Appended to the engine's user agent. The service tells its desktop clients by this exact text, so it is a fixed
/// literal and does not follow our version.
inline constexpr std::string_view kApplicationNameForUserAgent = "Version/18.0 Safari/605.1.15 TidewickMac/1.0";

/// The engine's own user agent with the application's token after one space.
std::string userAgentWith(std::string_view engineUserAgent);

}  // namespace tidewick
