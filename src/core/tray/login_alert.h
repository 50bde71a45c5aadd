// What the user is told when the "Open at login" entry cannot be changed.
#pragma once

#include <string>
#include <string_view>

namespace tidewick {

struct AlertText {
  std::string message;
  /// The line under the message; empty for none.
  std::string informative;

  bool operator==(const AlertText&) const = default;
};

/// "Couldn't change Open at login", and what to check with the system's own `error` in parentheses.
AlertText openAtLoginFailure(std::string_view error);

}  // namespace tidewick
