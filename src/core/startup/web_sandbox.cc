/*
 * Turns what start-up finds out into two decisions: how to name the display so that a confined web
 * process can still reach it, and whether to confine web processes at all. planSandboxDisplay
 * fills a DisplayPlan, waylandLinkFailed corrects it when its link could not be made,
 * displayUnreachable picks the reason for the display kind in use, and chooseSandbox weighs that
 * reason against the user's switch, Flatpak and the trial. The environment, the socket lookups and
 * the probe come in as arguments, and no state is kept between calls.
 */
#include "startup/web_sandbox.h"

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "handles/glib_handle.h"

namespace tidewick {
namespace {

constexpr std::string_view kOutside = "tidewick: web content runs without its sandbox: ";
// A tool's message is quoted up to here, so that the notice stays one readable line.
constexpr std::size_t kMaxQuoted = 160;

// Compares the text exactly: "1", "false" and "00" all count as on.
bool switchedOn(const std::optional<std::string>& value) { return value && !value->empty() && *value != "0"; }

// The first line of what a helper printed, trimmed and shortened.
std::string firstLine(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return "";
  text.remove_prefix(start);
  text = text.substr(0, text.find_first_of("\r\n"));
  // The text starts with a non-blank character here, so the search finds one and the + 1 cannot
  // wrap around.
  text = text.substr(0, text.find_last_not_of(" \t") + 1);
  if (text.size() <= kMaxQuoted) return std::string(text);
  // text[cut] is the first byte left out. If a three-byte character fills bytes 159 to 161, byte
  // 160 is a continuation byte, so the cut steps back to 159 and drops the whole character.
  std::size_t cut = kMaxQuoted;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 sequence
  return std::string(text.substr(0, cut)) + "…";
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare name is kept whole.
// "/usr/bin/bwrap" gives "bubblewrap"; other helpers are taken to be packaged under their file
// name.
std::string packageOf(std::string_view helper) {
  const std::string_view name = helper.substr(helper.rfind('/') + 1);
  return name == "bwrap" ? "bubblewrap" : std::string(name);
}

// Why the namespaces were refused, as far as the kernel's switches tell, and what allows them.
std::string refusal(const SandboxProbe& probe) {
  // The switches are tested in turn and the first that matches supplies the advice. An absent
  // switch equals neither "0" nor "1", so it falls through to the next test and at last to the
  // general advice. The comparison is exact: a value with a trailing newline would not match.
  const std::string said = firstLine(probe.helperSaid);
  std::string text = "bubblewrap cannot create its namespaces";
  if (!said.empty()) text += " (" + said + ")";
  if (probe.unprivilegedUsernsClone == "0") {
    return text +
           "; the kernel forbids unprivileged user namespaces: allow them with "
           "`sysctl kernel.unprivileged_userns_clone=1`";
  }
  if (probe.maxUserNamespaces == "0") {
    return text + "; the kernel allows no user namespaces: allow them with `sysctl user.max_user_namespaces=10000`";
  }
  if (probe.apparmorRestrictsUserns == "1") {
    return text +
           "; AppArmor restricts unprivileged user namespaces: give /usr/bin/bwrap a profile that allows "
           "them (Ubuntu's bwrap-userns-restrict) or run "
           "`sysctl kernel.apparmor_restrict_unprivileged_userns=0`";
  }
  return text +
         "; a container or a security policy forbids them: allow unprivileged user namespaces (for a "
         "container, its seccomp profile must let unshare and clone make namespaces)";
}

constexpr std::string_view kUnreachable = "a web process inside it could not reach the ";
// Ends in the "X" of the file name, so the display number is appended directly.
constexpr std::string_view kX11SocketFolder = "/tmp/.X11-unix/X";

// `path` with "." and ".." segments and repeated or trailing slashes resolved as text, without the file system.
std::string lexicallyCanonical(const std::string& path) {
  const GCharPtr canonical{g_canonicalize_filename(path.c_str(), "/")};
  return canonical.get();
}

void planWayland(const DisplayEnvironment& environment, const DisplaySockets& sockets, DisplayPlan& plan) {
  const std::string name = environment.waylandDisplay.value_or("wayland-0");
  // A relative or empty XDG_RUNTIME_DIR counts as not set.
  const bool runtimeDirSet = environment.runtimeDir && environment.runtimeDir->starts_with('/');
  if (!name.starts_with('/')) {
    if (!runtimeDirSet) {
      plan.waylandUnreachable = std::string(kUnreachable) + "Wayland display: XDG_RUNTIME_DIR, where the sandbox " +
                                "looks for its socket, is not set";
      return;
    }
    const std::string path = *environment.runtimeDir + "/" + name;
    if (!sockets.fileAt(path)) {
      plan.waylandUnreachable = std::string(kUnreachable) + "Wayland display: the sandbox looks for its socket at " +
                                path + " ($XDG_RUNTIME_DIR/$WAYLAND_DISPLAY), where there is none";
    }
    return;
  }
  if (!runtimeDirSet) {
    plan.waylandUnreachable = std::string(kUnreachable) + "Wayland display: WAYLAND_DISPLAY names its socket by " +
                              "absolute path (" + name + ") and XDG_RUNTIME_DIR, where the sandbox looks for it, " +
                              "is not set; set XDG_RUNTIME_DIR to confine it";
    return;
  }
  const std::string socket = lexicallyCanonical(name);
  const std::string folder = lexicallyCanonical(*environment.runtimeDir);
  // The closing slash keeps a sibling folder from matching: "/run/user/10001/sock" does not lie
  // within "/run/user/1000". The root already ends in one and gets no second.
  const std::string prefix = folder == "/" ? folder : folder + "/";
  if (socket.size() > prefix.size() && socket.starts_with(prefix)) {
    plan.waylandDisplay = socket.substr(prefix.size());
    return;
  }
  // The plan only describes the link; the caller has to make it, and reports a failure through
  // waylandLinkFailed.
  plan.waylandLink = RuntimeLink{waylandLinkName(socket), socket};
  plan.waylandDisplay = plan.waylandLink->name;
}

void planX11(const DisplayEnvironment& environment, const DisplaySockets& sockets, DisplayPlan& plan) {
  if (!environment.x11Display) return;
  const std::string& display = *environment.x11Display;
  // Searches from the right, so that a host which itself contains colons stays in one piece.
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return;
  const std::string_view host = std::string_view(display).substr(0, colon);
  // ":<n>" and "unix:<n>" are this machine's local sockets; any other host is reached over the network, which
  // WebKit leaves to a web process of such a display.
  if (!host.empty() && host != "unix") return;
  const std::string screen = display.substr(colon + 1);
  // Drops the screen part: "unix:1.0" gives the number "1" and the socket "/tmp/.X11-unix/X1". The
  // renamed display below keeps the full "1.0".
  const std::string number = screen.substr(0, screen.find_first_not_of("0123456789"));
  if (number.empty()) return;
  const std::string socket = std::string(kX11SocketFolder) + number;
  const bool file = sockets.fileAt(socket);
  const bool abstract = sockets.abstractAt(socket);
  // ":<n>" depends on the socket file and "unix:<n>" on the abstract socket. If the one needed is
  // there, the name stays; if only the other is, the name switches form, as ":0.1" does to
  // "unix:0.1".
  if (host.empty() ? file : abstract) return;
  if (host.empty() ? abstract : file) {
    plan.x11Display = (host.empty() ? "unix:" : ":") + screen;
    return;
  }
  plan.x11Unreachable = std::string(kUnreachable) + "X display " + display + ": neither the socket file " + socket +
                        " nor an abstract socket of that name is there";
}

}  // namespace

std::string waylandLinkName(std::string_view socketPath) {
  // FNV-1a: the same name for the same socket in every run and every build.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : socketPath) {
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which would
    // change the name between platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  // Sixteen zero-padded digits and the terminating NUL.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string("tidewick-wayland-") + hex;
}

DisplayPlan planSandboxDisplay(const DisplayEnvironment& environment, const DisplaySockets& sockets) {
  DisplayPlan plan;
  planWayland(environment, sockets, plan);
  planX11(environment, sockets, plan);
  return plan;
}

void waylandLinkFailed(DisplayPlan& plan, std::string_view error) {
  if (!plan.waylandLink) return;
  // The message reads the link's target, so it has to be built before the link is reset.
  plan.waylandUnreachable = std::string(kUnreachable) + "Wayland display: WAYLAND_DISPLAY names a socket outside " +
                            "XDG_RUNTIME_DIR (" + plan.waylandLink->target + ") and the link to it there could " +
                            "not be made (" + std::string(error) + ")";
  plan.waylandDisplay.reset();
  plan.waylandLink.reset();
}

std::optional<std::string> displayUnreachable(const DisplayPlan& plan, DisplayKind kind) {
  switch (kind) {
    case DisplayKind::Wayland: return plan.waylandUnreachable;
    case DisplayKind::X11: return plan.x11Unreachable;
    case DisplayKind::Other: return std::nullopt;
  }
  return std::nullopt;
}

// Mirrors the first two exits of chooseSandbox and must change with them. The display is not
// considered, so a trial begun early may go unread.
bool sandboxTrialNeeded(const std::optional<std::string>& userSwitch, bool insideFlatpak) {
  return !switchedOn(userSwitch) && !insideFlatpak;
}

// The order of the tests matters: the user's switch wins even inside Flatpak, and `probe` is
// called at most once, after everything that can decide without it.
SandboxChoice chooseSandbox(const std::optional<std::string>& userSwitch, bool insideFlatpak,
                            const std::optional<std::string>& displayUnreachable,
                            const std::function<SandboxProbe()>& probe) {
  if (switchedOn(userSwitch)) {
    return {false, std::string(kOutside) + std::string(kSandboxOffSwitch) + " is set; unset it to confine it again"};
  }
  if (insideFlatpak) return {true, std::nullopt};
  if (displayUnreachable) return {false, std::string(kOutside) + *displayUnreachable};
  const SandboxProbe found = probe();
  switch (found.trial) {
    case SandboxTrial::Works: return {true, std::nullopt};
    case SandboxTrial::HelperMissing:
      return {false, std::string(kOutside) + found.missingHelper + " is missing; install the " +
                         packageOf(found.missingHelper) + " package to confine it"};
    case SandboxTrial::Refused: return {false, std::string(kOutside) + refusal(found)};
    case SandboxTrial::TimedOut:
      return {false, std::string(kOutside) + "a trial run of bubblewrap did not end within " +
                         std::to_string(kSandboxTrialSeconds) +
                         " s; check that `bwrap --unshare-all --ro-bind / / true` runs"};
  }
  // Reached only by a value outside the enumerators; it counts as a failed trial.
  return {false, std::string(kOutside) + "the trial run of bubblewrap ended in an unknown way"};
}

}  // namespace tidewick
