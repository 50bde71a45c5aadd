// The command line: the snapshot switch, and what GApplication may see.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewick {

inline constexpr std::string_view kSnapshotSwitch = "--snapshot";

/// The argument after the first exact "--snapshot", unchanged (it may itself start with "--"). Nothing when the
/// switch is absent or is the last argument. `args` is the whole argument list, the program path first.
std::optional<std::string> snapshotPath(const std::vector<std::string>& args);

/// The arguments handed to GApplication, which rejects options it does not know: the program path, then every
/// argument that is neither an option nor the value of a "--snapshot" (the links to open).
std::vector<std::string> applicationArguments(const std::vector<std::string>& args);

}  // namespace tidewick
