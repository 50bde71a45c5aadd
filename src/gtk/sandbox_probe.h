// The trial run of bubblewrap that tells, before the first web process, whether WebKit's sandbox can start here.
#pragma once

#include "shell/web_sandbox.h"

namespace tidewick::gtk {

/// Runs bubblewrap once with the namespaces WebKit asks of it for a web process, within kSandboxTrialSeconds, and
/// reads the kernel's switches for user namespaces where it fails.
SandboxProbe probeSandbox();

/// Whether this process runs inside Flatpak, where WebKit sandboxes through Flatpak and not through bubblewrap.
bool insideFlatpak();

/// Decides on the sandbox from the user's switch and the trial, and prints the decision's notice, if any, as one
/// line on stderr. Runs once, before the first web process starts.
bool decideSandbox();

}  // namespace tidewick::gtk
