#include "startup/web_sandbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tidewick {
namespace {

using Text = std::optional<std::string>;

const std::string kOutside = "tidewick: web content runs without its sandbox: ";
const std::string kRefused = kOutside + "bubblewrap cannot create its namespaces";
const std::string kAnyPolicy =
    "; a container or a security policy forbids them: allow unprivileged user namespaces (for a container, its "
    "seccomp profile must let unshare and clone make namespaces)";

SandboxProbe ended(SandboxTrial trial, std::string missingHelper = "") {
  SandboxProbe probe;
  probe.trial = trial;
  probe.missingHelper = std::move(missingHelper);
  return probe;
}

SandboxProbe refused(std::string said, Text clone = "1", Text maxNamespaces = "63000", Text apparmor = std::nullopt) {
  return {SandboxTrial::Refused, "", std::move(said), std::move(clone), std::move(maxNamespaces), std::move(apparmor)};
}

TEST(ChooseSandboxTest, OnWhereBubblewrapWorksOffWithOneLineThatSaysWhyAndHow) {
  const SandboxProbe works{};
  struct Row {
    const char* name;
    Text userSwitch;
    bool insideFlatpak;
    SandboxProbe probe;
    SandboxChoice expected;
  };
  const Row rows[] = {
      {"bubblewrap works", std::nullopt, false, works, {true, std::nullopt}},
      {"the switch set to 0 is no request", "0", false, works, {true, std::nullopt}},
      {"the switch set empty is no request", "", false, works, {true, std::nullopt}},
      {"the user's switch",
       "1",
       false,
       works,
       {false, kOutside + "TIDEWICK_DISABLE_SANDBOX is set; unset it to confine it again"}},
      {"the user's switch, any value",
       "yes",
       false,
       refused("bwrap: nope"),
       {false, kOutside + "TIDEWICK_DISABLE_SANDBOX is set; unset it to confine it again"}},
      {"Flatpak confines the processes itself",
       std::nullopt,
       true,
       ended(SandboxTrial::HelperMissing, "/usr/bin/bwrap"),
       {true, std::nullopt}},
      {"bubblewrap not installed",
       std::nullopt,
       false,
       ended(SandboxTrial::HelperMissing, "/usr/bin/bwrap"),
       {false, kOutside + "/usr/bin/bwrap is missing; install the bubblewrap package to confine it"}},
      {"the D-Bus proxy not installed",
       std::nullopt,
       false,
       ended(SandboxTrial::HelperMissing, "/usr/bin/xdg-dbus-proxy"),
       {false, kOutside + "/usr/bin/xdg-dbus-proxy is missing; install the xdg-dbus-proxy package to confine it"}},
      {"Debian's switch off",
       std::nullopt,
       false,
       refused("bwrap: No permissions to creating new namespace\n", "0"),
       {false, kRefused + " (bwrap: No permissions to creating new namespace); the kernel forbids unprivileged user "
                          "namespaces: allow them with `sysctl kernel.unprivileged_userns_clone=1`"}},
      {"no user namespaces allowed at all",
       std::nullopt,
       false,
       refused("bwrap: No space left on device", std::nullopt, "0"),
       {false, kRefused + " (bwrap: No space left on device); the kernel allows no user namespaces: allow them with "
                          "`sysctl user.max_user_namespaces=10000`"}},
      {"AppArmor's restriction (Ubuntu)",
       std::nullopt,
       false,
       refused("bwrap: setting up uid map: Permission denied", std::nullopt, "63000", "1"),
       {false, kRefused + " (bwrap: setting up uid map: Permission denied); AppArmor restricts unprivileged user "
                          "namespaces: give /usr/bin/bwrap a profile that allows them (Ubuntu's "
                          "bwrap-userns-restrict) or run `sysctl kernel.apparmor_restrict_unprivileged_userns=0`"}},
      {"AppArmor's restriction lifted: a container",
       std::nullopt,
       false,
       refused("bwrap: Creating new namespace failed: Operation not permitted", "1", "63000", "0"),
       {false, kRefused + " (bwrap: Creating new namespace failed: Operation not permitted)" + kAnyPolicy}},
      {"only the first line of the helper's words, trimmed",
       std::nullopt,
       false,
       refused("\n  bwrap: first  \nsecond line\n"),
       {false, kRefused + " (bwrap: first)" + kAnyPolicy}},
      {"a helper that said nothing", std::nullopt, false, refused(" \n"), {false, kRefused + kAnyPolicy}},
      {"the trial hung",
       std::nullopt,
       false,
       ended(SandboxTrial::TimedOut),
       {false, kOutside + "a trial run of bubblewrap did not end within 3 s; check that "
                          "`bwrap --unshare-all --ro-bind / / true` runs"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(chooseSandbox(row.userSwitch, row.insideFlatpak, [&] { return row.probe; }), row.expected) << row.name;
  }
}

TEST(ChooseSandboxTest, RunsNoTrialWhenTheAnswerIsKnownWithoutOne) {
  struct Row {
    const char* name;
    Text userSwitch;
    bool insideFlatpak;
    int trials;
  };
  const Row rows[] = {
      {"the user's switch", "1", false, 0},
      {"inside Flatpak", std::nullopt, true, 0},
      {"anywhere else, once", std::nullopt, false, 1},
      {"the switch at 0, once", "0", false, 1},
  };
  for (const Row& row : rows) {
    int trials = 0;
    chooseSandbox(row.userSwitch, row.insideFlatpak, [&] {
      ++trials;
      return SandboxProbe{};
    });
    EXPECT_EQ(trials, row.trials) << row.name;
    EXPECT_EQ(sandboxTrialNeeded(row.userSwitch, row.insideFlatpak), row.trials == 1) << row.name;
  }
}

TEST(ChooseSandboxTest, QuotesALongMessageShortWithoutSplittingACharacter) {
  // 159 ASCII bytes, then "é" (two bytes) across the cut at 160.
  const std::string said = std::string(159, 'x') + "\xC3\xA9" + "tail";
  const SandboxChoice choice = chooseSandbox(std::nullopt, false, [&] { return refused(said); });
  ASSERT_TRUE(choice.notice);
  EXPECT_EQ(*choice.notice, kRefused + " (" + std::string(159, 'x') + "…)" + kAnyPolicy);
  EXPECT_EQ(choice.notice->find('\n'), std::string::npos);
}

}  // namespace
}  // namespace tidewick
