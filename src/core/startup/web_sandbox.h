// Whether WebKit's web processes run in its bubblewrap sandbox, from what start-up finds out before the first one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/hot_key.h"

namespace tidewick {

/// The user's switch that keeps web content out of the sandbox: set to anything but "" or "0".
inline constexpr std::string_view kSandboxOffSwitch = "TIDEWICK_DISABLE_SANDBOX";

/// How long the trial run of bubblewrap may take before it counts as failed.
inline constexpr unsigned kSandboxTrialSeconds = 3;

/// How a trial run of bubblewrap, asked for the namespaces WebKit asks of it, ended.
enum class SandboxTrial {
  Works,
  HelperMissing,  // bubblewrap, or the D-Bus proxy WebKit starts beside it, is not installed
  Refused,        // bubblewrap ran and could not make its namespaces
  TimedOut,
};

/// What the platform found out: the trial's outcome and the kernel's switches that decide whether unprivileged
/// user namespaces may be made (each as read from /proc/sys, nothing where this kernel has no such switch).
struct SandboxProbe {
  SandboxTrial trial = SandboxTrial::Works;
  /// The helper that is missing (HelperMissing).
  std::string missingHelper;
  /// What bubblewrap printed on its way out (Refused).
  std::string helperSaid;
  std::optional<std::string> unprivilegedUsernsClone;  // kernel.unprivileged_userns_clone (Debian's kernels)
  std::optional<std::string> maxUserNamespaces;        // user.max_user_namespaces
  std::optional<std::string> apparmorRestrictsUserns;  // kernel.apparmor_restrict_unprivileged_userns (Ubuntu)
};

struct SandboxChoice {
  bool enabled = false;
  /// One line for stderr when web content runs outside the sandbox: why, and how to allow it.
  std::optional<std::string> notice;
  bool operator==(const SandboxChoice&) const = default;
};

/// The display variables as this process's environment holds them, each absent where unset.
struct DisplayEnvironment {
  std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
  std::optional<std::string> runtimeDir;      // XDG_RUNTIME_DIR
  std::optional<std::string> x11Display;      // DISPLAY
};

/// Which sockets are there to connect to, asked by path (a socket file) or by name (an abstract socket).
struct DisplaySockets {
  std::function<bool(const std::string& path)> fileAt;
  std::function<bool(const std::string& name)> abstractAt;
};

/// A symbolic link in the runtime folder that names a socket kept elsewhere.
struct RuntimeLink {
  std::string name;    // inside XDG_RUNTIME_DIR
  std::string target;  // absolute
  bool operator==(const RuntimeLink&) const = default;
};

/// How this process names its display so that WebKit's sandbox hands a web process the same display, and what is
/// left that no naming can reach. WebKit binds $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY into the sandbox for a Wayland
/// display, and /tmp/.X11-unix/X<n> for an X display named ":<n>" while the web process gets a network namespace of
/// its own (no abstract socket, no TCP); an X display named otherwise keeps the host's network, and nothing of
/// /tmp. Example: WAYLAND_DISPLAY "/run/user/1000/wayland-1" with XDG_RUNTIME_DIR "/run/user/1000" becomes
/// "wayland-1"; "/srv/compositor/sock" becomes a link of ours in the runtime folder.
struct DisplayPlan {
  std::optional<std::string> waylandDisplay;  // the new WAYLAND_DISPLAY, where it changes
  std::optional<RuntimeLink> waylandLink;     // made before WAYLAND_DISPLAY names it
  std::optional<std::string> x11Display;      // the new DISPLAY, where it changes
  /// Why a sandboxed web process would still not reach a Wayland, or an X display, named as planned.
  std::optional<std::string> waylandUnreachable;
  std::optional<std::string> x11Unreachable;
  bool operator==(const DisplayPlan&) const = default;
};

/// The link's name for a socket outside the runtime folder: one name per socket, so that a second launch makes the
/// same link again instead of another one.
std::string waylandLinkName(std::string_view socketPath);

/// Plans the names above. Wayland: an absolute WAYLAND_DISPLAY inside the runtime folder is named relatively, one
/// outside it through a link of ours; a relative one stays. X: ":<n>" stays where its socket file is there, and
/// becomes "unix:<n>" where the server listens on its abstract socket alone (the web process then keeps the
/// network, as WebKit gives it for any X display not named ":<n>"); "unix:<n>" becomes ":<n>" where only the socket
/// file is there; a display on another host (TCP, as with `ssh -X`) stays.
DisplayPlan planSandboxDisplay(const DisplayEnvironment& environment, const DisplaySockets& sockets);

/// The Wayland reason of a plan whose link could not be made (`error`: why), in place of its renaming.
void waylandLinkFailed(DisplayPlan& plan, std::string_view error);

/// Whether chooseSandbox will want the trial's outcome: start-up begins the trial early only then.
bool sandboxTrialNeeded(const std::optional<std::string>& userSwitch, bool insideFlatpak);

/// On wherever bubblewrap can make its namespaces and a web process inside them reaches the display; inside
/// Flatpak, where WebKit confines its processes through Flatpak itself, on without a trial. Off, with a notice,
/// where the user set the switch, the display cannot be reached from inside (`displayUnreachable`: the reason; no
/// trial is read then either) or the trial failed: a web process that cannot start ends the whole program.
SandboxChoice chooseSandbox(const std::optional<std::string>& userSwitch, bool insideFlatpak,
                            const std::optional<std::string>& displayUnreachable,
                            const std::function<SandboxProbe()>& probe);

/// The reason of `plan` that applies to the kind of display GTK opened, which decides what WebKit binds.
std::optional<std::string> displayUnreachable(const DisplayPlan& plan, DisplayKind kind);

}  // namespace tidewick
