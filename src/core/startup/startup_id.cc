#include "startup/startup_id.h"

namespace tidewick {

std::optional<std::string> startupId(std::optional<std::string_view> desktopStartupId,
                                     std::optional<std::string_view> activationToken) {
  if (activationToken && !activationToken->empty()) return std::string(*activationToken);
  if (desktopStartupId && !desktopStartupId->empty()) return std::string(*desktopStartupId);
  return std::nullopt;
}

}  // namespace tidewick
