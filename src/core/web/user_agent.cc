/*
 * Appends the fixed token to a copy of the engine's text.
 */
#include "web/user_agent.h"

namespace tidewick {

std::string userAgentWith(std::string_view engineUserAgent) {
  std::string agent(engineUserAgent);
  agent += ' ';
  agent += kApplicationNameForUserAgent;
  return agent;
}

}  // namespace tidewick
