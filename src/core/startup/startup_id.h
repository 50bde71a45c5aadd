// The startup id a launcher hands over, so that the window it asked for may come forward.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tidewick {

/// The startup id for the toolkit, which reads only DESKTOP_STARTUP_ID, from the two variables a launcher may set:
/// an X11 startup id, or a Wayland activation token (XDG_ACTIVATION_TOKEN) that launchers set alone or beside an
/// id of the same value. The token wins: only launchers that know Wayland's activation set it, and on X11 they set
/// both alike. Empty values count as absent; nothing when neither is given.
std::optional<std::string> startupId(std::optional<std::string_view> desktopStartupId,
                                     std::optional<std::string_view> activationToken);

/// The longest activation token passed on to the compositor. A Wayland request holds at most 4096 bytes, its
/// header and the surface's id among them; libwayland aborts the program on a longer one.
inline constexpr std::size_t kMaxActivationTokenBytes = 4000;

/// The activation token a tray host handed the tray item (StatusNotifierItem's ProvideXdgActivationToken), kept
/// where a compositor can be given it: not empty, at most kMaxActivationTokenBytes. Nothing otherwise.
std::optional<std::string> trayActivationToken(std::string_view given);

}  // namespace tidewick
