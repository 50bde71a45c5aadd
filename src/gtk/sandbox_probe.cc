#include "gtk/sandbox_probe.h"

#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "handles/glib_handle.h"

namespace tidewick::gtk {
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
    const gint64 left = (deadline - g_get_monotonic_time()) / 1000;
    if (left <= 0) return;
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

}  // namespace

SandboxProbe probeSandbox() {
  SandboxProbe probe;
  for (const char* helper : {kBubblewrap, kDBusProxy}) {
    if (!g_file_test(helper, G_FILE_TEST_IS_EXECUTABLE)) {
      probe.trial = SandboxTrial::HelperMissing;
      probe.missingHelper = helper;
      return probe;
    }
  }
  // The namespaces of a web process (user where unprivileged, PID, mount, network, IPC, UTS) and the mounts that
  // need them; --die-with-parent as WebKit has it, so that a trial ended at its deadline takes its child along.
  const char* argv[] = {
      kBubblewrap, "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev",
      "true",      nullptr};
  GPid child = 0;
  int errorOutput = -1;
  GError* error = nullptr;
  const gint64 deadline = g_get_monotonic_time() + G_GINT64_CONSTANT(1000000) * kSandboxTrialSeconds;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr,
                                &child, nullptr, nullptr, &errorOutput, &error)) {
    const ErrorPtr failed{error};
    probe.trial = SandboxTrial::Refused;
    probe.helperSaid = failed->message;
    return probe;
  }
  readUntilClosed(errorOutput, probe.helperSaid, deadline);
  close(errorOutput);
  const std::optional<int> status = waitUntil(child, deadline);
  if (!status) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    probe.trial = SandboxTrial::TimedOut;
    return probe;
  }
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return probe;
  probe.trial = SandboxTrial::Refused;
  probe.unprivilegedUsernsClone = kernelSwitch("/proc/sys/kernel/unprivileged_userns_clone");
  probe.maxUserNamespaces = kernelSwitch("/proc/sys/user/max_user_namespaces");
  probe.apparmorRestrictsUserns = kernelSwitch("/proc/sys/kernel/apparmor_restrict_unprivileged_userns");
  return probe;
}

bool insideFlatpak() { return g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS); }

bool decideSandbox() {
  const char* userSwitch = g_getenv(std::string(kSandboxOffSwitch).c_str());
  const SandboxChoice choice =
      chooseSandbox(userSwitch ? std::optional<std::string>(userSwitch) : std::nullopt, insideFlatpak(), probeSandbox);
  if (choice.notice) std::fprintf(stderr, "%s\n", choice.notice->c_str());
  return choice.enabled;
}

}  // namespace tidewick::gtk
