/*
 * Splits the argument list in two: one function reads the snapshot path, the other keeps the
 * links.
 */
#include "web/command_line.h"

namespace tidewick {

std::optional<std::string> snapshotPath(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != kSnapshotSwitch) continue;
    if (i + 1 == args.size()) return std::nullopt;
    return args[i + 1];
  }
  return std::nullopt;
}

std::vector<std::string> applicationArguments(const std::vector<std::string>& args) {
  std::vector<std::string> forwarded;
  if (args.empty()) return forwarded;
  forwarded.push_back(args.front());
  for (std::size_t i = 1; i < args.size(); ++i) {
    // When the switch comes last, the extra step takes `i` past the size, and the `<` test still
    // ends the loop.
    if (args[i] == kSnapshotSwitch) {
      ++i;  // its value is not a link
      continue;
    }
    if (args[i].starts_with('-')) continue;
    forwarded.push_back(args[i]);
  }
  return forwarded;
}

}  // namespace tidewick
