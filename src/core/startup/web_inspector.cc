/*
 * Reads a switch as on unless absent, empty or exactly "0"; even "false" is on.
 */
#include "startup/web_inspector.h"

namespace tidewick {

bool webInspectorWanted(const std::optional<std::string>& userSwitch) {
  return userSwitch && !userSwitch->empty() && *userSwitch != "0";
}

}  // namespace tidewick
