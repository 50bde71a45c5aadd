// Join links: tidewick://join/<code> opens the service's join page for the code.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewick {

/// A join code is 10 to 100 characters from A-Z, a-z, 0-9, "_" and "-".
bool isValidJoinCode(std::string_view code);

/// The join code of a link, or nothing when the link is not a valid join link. The scheme must be exactly
/// "tidewick"; the host and the path's components, with empty and "/" parts dropped, must start with "join"
/// followed by a valid code; later parts, the query and the fragment are ignored.
/// Example: "tidewick:///join//ABCDEFGHIJ/more?x#y" gives "ABCDEFGHIJ".
/// A link that GLib cannot read whole (a lone "%" anywhere in it) is no join link.
std::optional<std::string> joinCodeFromLink(std::string_view link);

/// `home` with its path replaced by "/join/<code>" and its query removed; everything else kept.
std::optional<std::string> joinUrl(std::string_view home, std::string_view code);

/// What a call with the links `links` loads: only the first link counts. Nothing when it is not a join link.
std::optional<std::string> joinTarget(const std::vector<std::string>& links, std::string_view home);

}  // namespace tidewick
