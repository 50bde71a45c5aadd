#include "desktop/sandbox_probe.h"

#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "handles/glib_handle.h"

namespace tidewick::desktop {
namespace {

// The helpers WebKit itself runs (its build's BWRAP_EXECUTABLE and DBUS_PROXY_EXECUTABLE on Debian): a missing one
// makes WebKit abort as it starts a sandboxed web process. Probed at these paths, not through PATH, because these
// are the ones WebKit will run.
constexpr const char* kBubblewrap = "/usr/bin/bwrap";
constexpr const char* kDBusProxy = "/usr/bin/xdg-dbus-proxy";

std::optional<std::string> kernelSwitch(const char* path) {
  gchar* contents = nullptr;
  if (!g_file_get_contents(path, &contents, nullptr, nullptr)) return std::nullopt;
  const GCharPtr owned{contents};
  return std::string(g_strstrip(contents));
}

// Keeps what the child prints on stderr until it closes it or the deadline passes.
void readUntilClosed(int fd, std::string& said, gint64 deadline) {
  char buffer[512];
  for (;;) {
    // Past the deadline, what is already there is still read: the trial may have ended long before it was read.
    const gint64 left = std::max<gint64>((deadline - g_get_monotonic_time()) / 1000, 0);
    pollfd watched{fd, POLLIN, 0};
    const int ready = poll(&watched, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    if (said.size() < 4096) said.append(buffer, static_cast<std::size_t>(count));
  }
}

// The child's exit status once it has ended, or nothing when the deadline passed first.
std::optional<int> waitUntil(GPid child, gint64 deadline) {
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return status;
    if (ended < 0 && errno != EINTR) return -1;
    if (g_get_monotonic_time() >= deadline) return std::nullopt;
    g_usleep(1000);
  }
}

std::optional<std::string> environment(const char* name) {
  const char* value = g_getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

bool socketFileAt(const std::string& path) {
  struct stat facts {};
  return stat(path.c_str(), &facts) == 0 && S_ISSOCK(facts.st_mode);
}

// Sockets of the abstract namespace are listed in /proc/net/unix with an "@" before their name, last on the line.
bool abstractSocketAt(const std::string& name) {
  gchar* contents = nullptr;
  if (!g_file_get_contents("/proc/net/unix", &contents, nullptr, nullptr)) return false;
  const GCharPtr owned{contents};
  const std::string wanted = " @" + name + "\n";
  return std::string_view(contents).find(wanted) != std::string_view::npos;
}

// Made under a name of its own first and renamed into place, so that a second launch making the same link at the
// same moment never finds half of it.
std::optional<std::string> makeRuntimeLink(const std::string& runtimeDir, const RuntimeLink& link) {
  const std::string path = runtimeDir + "/" + link.name;
  const std::string pending = path + "." + std::to_string(getpid());
  unlink(pending.c_str());
  if (symlink(link.target.c_str(), pending.c_str()) != 0) return std::string(g_strerror(errno));
  if (rename(pending.c_str(), path.c_str()) != 0) {
    const int failure = errno;
    unlink(pending.c_str());
    return std::string(g_strerror(failure));
  }
  return std::nullopt;
}

// Inside Flatpak, WebKit sandboxes through Flatpak and not through bubblewrap.
bool insideFlatpak() { return g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS); }

}  // namespace

SandboxTrialRun SandboxTrialRun::startIfNeeded() {
  SandboxTrialRun run;
  if (const char* value = g_getenv(std::string(kSandboxOffSwitch).c_str())) run.userSwitch = value;
  run.flatpak = insideFlatpak();
  if (sandboxTrialNeeded(run.userSwitch, run.flatpak)) {
    run.start();
    run.nameDisplay();
  }
  return run;
}

void SandboxTrialRun::nameDisplay() {
  const DisplayEnvironment found{environment("WAYLAND_DISPLAY"), environment("XDG_RUNTIME_DIR"),
                                 environment("DISPLAY")};
  display = planSandboxDisplay(found, DisplaySockets{socketFileAt, abstractSocketAt});
  if (display.waylandLink) {
    if (const std::optional<std::string> failure = makeRuntimeLink(*found.runtimeDir, *display.waylandLink)) {
      waylandLinkFailed(display, *failure);
    }
  }
  if (display.waylandDisplay) {
    originalDisplay.emplace_back("WAYLAND_DISPLAY", found.waylandDisplay);
    g_setenv("WAYLAND_DISPLAY", display.waylandDisplay->c_str(), TRUE);
  }
  if (display.x11Display) {
    originalDisplay.emplace_back("DISPLAY", found.x11Display);
    g_setenv("DISPLAY", display.x11Display->c_str(), TRUE);
  }
}

SandboxTrialRun::SandboxTrialRun(SandboxTrialRun&& other) noexcept
    : userSwitch(std::move(other.userSwitch)),
      flatpak(other.flatpak),
      known(std::move(other.known)),
      display(std::move(other.display)),
      originalDisplay(std::move(other.originalDisplay)),
      child(std::exchange(other.child, 0)),
      errorOutput(std::exchange(other.errorOutput, -1)),
      deadline(other.deadline) {}

SandboxTrialRun::~SandboxTrialRun() {
  if (errorOutput >= 0) close(errorOutput);
  if (child <= 0) return;
  // Waited for rather than killed at once: bubblewrap's own child, killed before it has asked to die with its
  // parent, would run on as an orphan.
  if (!waitUntil(child, deadline)) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
}

void SandboxTrialRun::start() {
  for (const char* helper : {kBubblewrap, kDBusProxy}) {
    if (!g_file_test(helper, G_FILE_TEST_IS_EXECUTABLE)) {
      known = SandboxProbe{SandboxTrial::HelperMissing, helper, "", {}, {}, {}};
      return;
    }
  }
  // The namespaces of a web process (user where unprivileged, PID, mount, network, IPC, UTS) and the mounts that
  // need them; --die-with-parent as WebKit has it, so that a trial ended at its deadline takes its child along.
  const char* argv[] = {
      kBubblewrap, "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev",
      "true",      nullptr};
  GPid spawned = 0;
  GError* error = nullptr;
  deadline = g_get_monotonic_time() + G_GINT64_CONSTANT(1000000) * kSandboxTrialSeconds;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr,
                                &spawned, nullptr, nullptr, &errorOutput, &error)) {
    const ErrorPtr failed{error};
    known = SandboxProbe{SandboxTrial::Refused, "", failed->message, {}, {}, {}};
    return;
  }
  child = spawned;
}

SandboxProbe SandboxTrialRun::finish() {
  if (known) return *known;
  std::string said;
  readUntilClosed(errorOutput, said, deadline);
  close(errorOutput);
  errorOutput = -1;
  const GPid trial = std::exchange(child, 0);
  const std::optional<int> status = waitUntil(trial, deadline);
  SandboxProbe probe;
  if (!status) {
    kill(trial, SIGKILL);
    waitpid(trial, nullptr, 0);
    probe.trial = SandboxTrial::TimedOut;
  } else if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    probe.trial = SandboxTrial::Refused;
    probe.helperSaid = said;
    probe.unprivilegedUsernsClone = kernelSwitch("/proc/sys/kernel/unprivileged_userns_clone");
    probe.maxUserNamespaces = kernelSwitch("/proc/sys/user/max_user_namespaces");
    probe.apparmorRestrictsUserns = kernelSwitch("/proc/sys/kernel/apparmor_restrict_unprivileged_userns");
  }
  known = probe;
  return probe;
}

bool SandboxTrialRun::decide(DisplayKind kind) {
  const SandboxChoice choice =
      chooseSandbox(userSwitch, flatpak, displayUnreachable(display, kind), [this] { return finish(); });
  if (choice.notice) std::fprintf(stderr, "%s\n", choice.notice->c_str());
  return choice.enabled;
}

}  // namespace tidewick::desktop
