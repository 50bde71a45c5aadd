// The trial run of bubblewrap that tells, before the first web process, whether WebKit's sandbox can start here.
#pragma once

#include <glib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "startup/web_sandbox.h"

namespace tidewick::desktop {

/// Bubblewrap run once with the namespaces WebKit asks of it for a web process, within kSandboxTrialSeconds, with
/// the kernel's switches for user namespaces read where it fails. Started as the process starts so that it runs
/// beside the application's registration and GTK's start-up rather than before the first web process; its outcome
/// is read when the sandbox is decided.
class SandboxTrialRun {
 public:
  /// Starts the trial where the user's switch and Flatpak leave the sandbox to it; otherwise nothing runs. Then it
  /// also names the display as planSandboxDisplay plans, in this process's environment: it runs before GTK reads
  /// the display's name, and before any thread exists.
  static SandboxTrialRun startIfNeeded();

  SandboxTrialRun(SandboxTrialRun&& other) noexcept;
  SandboxTrialRun& operator=(SandboxTrialRun&&) = delete;
  /// A trial never read (a second launch hands its request over and ends) is waited for, within its deadline, and
  /// reaped.
  ~SandboxTrialRun();

  /// Decides on the sandbox from the user's switch, the display GTK opened and the trial, and prints the decision's
  /// notice, if any, as one line on stderr. Runs once, before the first web process starts.
  bool decide(DisplayKind display);

  /// The display variables as this process found them, for the programs it starts: the names chosen for the
  /// sandbox are this process's own (nothing where a variable was unset).
  const std::vector<std::pair<std::string, std::optional<std::string>>>& originalDisplayEnvironment() const {
    return originalDisplay;
  }

 private:
  SandboxTrialRun() = default;
  void start();
  void nameDisplay();
  SandboxProbe finish();

  // Read once, at start: they decide both whether the trial runs and what its outcome means.
  std::optional<std::string> userSwitch;
  bool flatpak = false;
  std::optional<SandboxProbe> known;  // the outcome, once there is one
  DisplayPlan display;
  std::vector<std::pair<std::string, std::optional<std::string>>> originalDisplay;
  int child = 0;
  int errorOutput = -1;
  gint64 deadline = 0;
};

}  // namespace tidewick::desktop
