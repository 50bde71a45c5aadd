// Whether the page's context menu offers the web inspector: only for whoever asks for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tidewick {

/// The switch that turns the web inspector ("Inspect Element") on: set to anything but "" or "0".
inline constexpr std::string_view kWebInspectorSwitch = "TIDEWICK_WEB_INSPECTOR";

/// On when the switch is set to anything but "" or "0"; off when it is not set, as for every user who did not ask.
bool webInspectorWanted(const std::optional<std::string>& userSwitch);

}  // namespace tidewick
