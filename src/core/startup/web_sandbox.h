// Whether WebKit's web processes run in its bubblewrap sandbox, from what start-up finds out before the first one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

/// Whether chooseSandbox will want the trial's outcome: start-up begins the trial early only then.
bool sandboxTrialNeeded(const std::optional<std::string>& userSwitch, bool insideFlatpak);

/// On wherever bubblewrap can make its namespaces; inside Flatpak, where WebKit confines its processes through
/// Flatpak itself, on without a trial. Off, with a notice, where the user set the switch (no trial is run then) or
/// the trial failed: a web process WebKit cannot start would leave the window blank.
SandboxChoice chooseSandbox(const std::optional<std::string>& userSwitch, bool insideFlatpak,
                            const std::function<SandboxProbe()>& probe);

}  // namespace tidewick
