#include "startup/web_sandbox.h"

#include <cstddef>

namespace tidewick {
namespace {

constexpr std::string_view kOutside = "tidewick: web content runs without its sandbox: ";
// A tool's message is quoted up to here, so that the notice stays one readable line.
constexpr std::size_t kMaxQuoted = 160;

bool switchedOn(const std::optional<std::string>& value) { return value && !value->empty() && *value != "0"; }

// The first line of what a helper printed, trimmed and shortened.
std::string firstLine(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return "";
  text.remove_prefix(start);
  text = text.substr(0, text.find_first_of("\r\n"));
  text = text.substr(0, text.find_last_not_of(" \t") + 1);
  if (text.size() <= kMaxQuoted) return std::string(text);
  std::size_t cut = kMaxQuoted;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 sequence
  return std::string(text.substr(0, cut)) + "…";
}

std::string packageOf(std::string_view helper) {
  const std::string_view name = helper.substr(helper.rfind('/') + 1);
  return name == "bwrap" ? "bubblewrap" : std::string(name);
}

// Why the namespaces were refused, as far as the kernel's switches tell, and what allows them.
std::string refusal(const SandboxProbe& probe) {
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

}  // namespace

bool sandboxTrialNeeded(const std::optional<std::string>& userSwitch, bool insideFlatpak) {
  return !switchedOn(userSwitch) && !insideFlatpak;
}

SandboxChoice chooseSandbox(const std::optional<std::string>& userSwitch, bool insideFlatpak,
                            const std::function<SandboxProbe()>& probe) {
  if (switchedOn(userSwitch)) {
    return {false, std::string(kOutside) + std::string(kSandboxOffSwitch) + " is set; unset it to confine it again"};
  }
  if (insideFlatpak) return {true, std::nullopt};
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
  return {false, std::string(kOutside) + "the trial run of bubblewrap ended in an unknown way"};
}

}  // namespace tidewick
