/*
 * Chooses or filters the ids a launcher or tray host supplies, returning owned copies that outlive
 * the caller's views.
 */
#include "startup/startup_id.h"

namespace tidewick {

std::optional<std::string> startupId(std::optional<std::string_view> desktopStartupId,
                                     std::optional<std::string_view> activationToken) {
  if (activationToken && !activationToken->empty()) return std::string(*activationToken);
  if (desktopStartupId && !desktopStartupId->empty()) return std::string(*desktopStartupId);
  return std::nullopt;
}

std::optional<std::string> trayActivationToken(std::string_view given) {
  // The limit is inclusive: 4000 bytes pass, 4001 give nothing, as a token is never cut.
  if (given.empty() || given.size() > kMaxActivationTokenBytes) return std::nullopt;
  return std::string(given);
}

}  // namespace tidewick
