/*
 * Tests the decision whether web content runs in bubblewrap's sandbox, and the display plan that
 * feeds it. planSandboxDisplay takes the display variables and two socket lookups and answers with
 * new names, a link to make or a reason the display is out of reach. displayUnreachable picks the
 * reason for the kind of display opened, and chooseSandbox weighs it with the user's switch,
 * Flatpak and a trial run into an on/off choice and a one-line notice. The lookups and the trial
 * are passed in as callables, so the tests need neither sockets nor bubblewrap.
 */
#include "startup/web_sandbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tidewick {

// Failures show the plan's fields rather than its bytes.
void PrintTo(const DisplayPlan& plan, std::ostream* out) {
  // googletest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of
  // DisplayPlan, outside the unnamed one below. Values are quoted and an unset one prints as -,
  // which keeps a name set to "" apart from no name at all.
  const auto text = [](const std::optional<std::string>& value) { return value ? "\"" + *value + "\"" : "-"; };
  *out << "{wayland " << text(plan.waylandDisplay) << ", link "
       << (plan.waylandLink ? plan.waylandLink->name + " -> " + plan.waylandLink->target : "-") << ", x11 "
       << text(plan.x11Display) << ", wayland unreachable " << text(plan.waylandUnreachable) << ", x11 unreachable "
       << text(plan.x11Unreachable) << "}";
}

namespace {

using Text = std::optional<std::string>;

const std::string kOutside = "tidewick: web content runs without its sandbox: ";
const std::string kRefused = kOutside + "bubblewrap cannot create its namespaces";
// The ending used when none of the kernel settings in the probe explains the refusal.
const std::string kAnyPolicy =
    "; a container or a security policy forbids them: allow unprivileged user namespaces (for a container, its "
    "seccomp profile must let unshare and clone make namespaces)";

SandboxProbe ended(SandboxTrial trial, std::string missingHelper = "") {
  SandboxProbe probe;
  probe.trial = trial;
  probe.missingHelper = std::move(missingHelper);
  return probe;
}

// By default the settings explain nothing: clone is "1", maxNamespaces is above zero and apparmor
// is unset, so the notice ends in kAnyPolicy. A row sets one to a telling value to get its own
// advice; clone "0", for instance, leads to the kernel.unprivileged_userns_clone line. The values
// are positional and must follow the field order of SandboxProbe.
SandboxProbe refused(std::string said, Text clone = "1", Text maxNamespaces = "63000", Text apparmor = std::nullopt) {
  return {SandboxTrial::Refused, "", std::move(said), std::move(clone), std::move(maxNamespaces), std::move(apparmor)};
}

// The link stays unset for a socket inside the runtime folder, where the new name alone is enough.
DisplayPlan renamedWayland(std::string name, std::optional<RuntimeLink> link = std::nullopt) {
  DisplayPlan plan;
  plan.waylandDisplay = std::move(name);
  plan.waylandLink = std::move(link);
  return plan;
}

DisplayPlan renamedX11(std::string name) {
  DisplayPlan plan;
  plan.x11Display = std::move(name);
  return plan;
}

// The shared opening is added here, so rows give just the part from the kind of display on. No new
// name is set: an unreachable display keeps the one it had.
DisplayPlan waylandUnreachable(std::string why) {
  DisplayPlan plan;
  plan.waylandUnreachable = "a web process inside it could not reach the " + std::move(why);
  return plan;
}

DisplayPlan x11Unreachable(std::string why) {
  DisplayPlan plan;
  plan.x11Unreachable = "a web process inside it could not reach the " + std::move(why);
  return plan;
}

TEST(ChooseSandboxTest, OnWhereBubblewrapWorksOffWithOneLineThatSaysWhyAndHow) {
  // A probe left at its defaults stands for a trial that succeeded; the tests below rely on that
  // when they return SandboxProbe{}.
  const SandboxProbe works{};
  struct Row {
    const char* name;
    Text userSwitch;
    bool insideFlatpak;
    SandboxProbe probe;
    SandboxChoice expected;
  };
  // "1" and "yes" both turn the sandbox off, while "" and "0" count as unset. The "yes" row
  // carries a refusal whose words must not show up, since the switch decides before the probe.
  // Flatpak's row has a missing helper and still answers true with no notice.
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
    EXPECT_EQ(chooseSandbox(row.userSwitch, row.insideFlatpak, std::nullopt, [&] { return row.probe; }), row.expected)
        << row.name;
  }
}

// A trial that hangs costs up to 3 s, so none may run when its answer would not be used.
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
    chooseSandbox(row.userSwitch, row.insideFlatpak, std::nullopt, [&] {
      ++trials;
      return SandboxProbe{};
    });
    EXPECT_EQ(trials, row.trials) << row.name;
    // sandboxTrialNeeded gives the same answer ahead of time, and the two must agree: a caller
    // that asks it first would otherwise skip a trial chooseSandbox wants, or prepare one it does
    // not read.
    EXPECT_EQ(sandboxTrialNeeded(row.userSwitch, row.insideFlatpak), row.trials == 1) << row.name;
  }
}

TEST(ChooseSandboxTest, QuotesALongMessageShortWithoutSplittingACharacter) {
  // 159 ASCII bytes, then "é" (two bytes) across the cut at 160.
  const std::string said = std::string(159, 'x') + "\xC3\xA9" + "tail";
  const SandboxChoice choice = chooseSandbox(std::nullopt, false, std::nullopt, [&] { return refused(said); });
  ASSERT_TRUE(choice.notice);
  // The cut at 160 bytes falls between the two bytes of the é. Keeping the first alone would make
  // the notice invalid UTF-8, so the whole character goes: 159 x remain, then the ellipsis.
  EXPECT_EQ(*choice.notice, kRefused + " (" + std::string(159, 'x') + "…)" + kAnyPolicy);
  EXPECT_EQ(choice.notice->find('\n'), std::string::npos);
}

// WebKit binds $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY for a Wayland display and /tmp/.X11-unix/X<n> for an X display
// named ":<n>", with a network namespace of its own; an X display named otherwise keeps the host's network and none
// of /tmp. The plan names the display so that what is bound is the display, and says why where nothing can be.
TEST(PlanSandboxDisplayTest, NamesTheDisplayWhereTheSandboxFindsItAndSaysWhyWhereItCannot) {
  const std::string runtime = "/run/user/1000";
  const std::string linkName = waylandLinkName("/srv/compositor/wayland-0");
  // The sockets of a pretend machine: socket files by path, and abstract sockets, which Linux
  // keeps by name with no file. One path can be in both lists, as an X server may listen on both.
  struct Sockets {
    std::vector<std::string> files;
    std::vector<std::string> abstract;
  };
  // There is no X socket here, so :3 is unreachable, while localhost:10.0 and [::1]:0 stay as they
  // are: a display named with a host is not looked up.
  const Sockets weston{{"/run/user/1000/wayland-1", "/run/user/1000/nested/wayland-2", "/srv/compositor/wayland-0"},
                       {}};
  // X rows keep the Wayland socket there: the two plans are made side by side, for whichever GTK opens.
  const Sockets xorg{{"/run/user/1000/wayland-1", "/tmp/.X11-unix/X0"}, {"/tmp/.X11-unix/X0"}};
  const Sockets abstractOnly{{"/run/user/1000/wayland-1"}, {"/tmp/.X11-unix/X0"}};
  const Sockets fileOnly{{"/run/user/1000/wayland-1", "/tmp/.X11-unix/X0"}, {}};
  struct Row {
    const char* name;
    DisplayEnvironment environment;
    Sockets sockets;
    DisplayPlan expected;
  };
  // An X display is looked up by its number alone: :0.1 asks for X0, and the screen comes back
  // only in the new name, unix:0.1. An absolute Wayland path is first tidied as text:
  // /run/user/1000/x/../wayland-1 becomes /run/user/1000/wayland-1, which inside the runtime
  // folder is wayland-1. The match needs a whole folder name, so a path in /run/user/10000 gets a
  // link. That socket is not in the row's list: a link is planned without looking for its target.
  const Row rows[] = {
      {"Wayland named relatively stays", {"wayland-1", runtime, std::nullopt}, weston, DisplayPlan{}},
      {"Wayland unset is wayland-0 in the runtime folder",
       {std::nullopt, runtime, std::nullopt},
       {{"/run/user/1000/wayland-0"}, {}},
       DisplayPlan{}},
      {"Wayland by absolute path inside the runtime folder is named relatively",
       {"/run/user/1000/wayland-1", runtime, std::nullopt},
       weston,
       renamedWayland("wayland-1")},
      {"a folder inside the runtime folder is kept in the name",
       {"/run/user/1000/nested/wayland-2", runtime, std::nullopt},
       weston,
       renamedWayland("nested/wayland-2")},
      {"dot segments and a trailing slash are read as text",
       {"/run/user/1000/x/../wayland-1", "/run/user/1000/", std::nullopt},
       weston,
       renamedWayland("wayland-1")},
      {"a runtime folder's name as a prefix of another folder is not inside it",
       {"/run/user/10000/wayland-1", runtime, std::nullopt},
       weston,
       renamedWayland(waylandLinkName("/run/user/10000/wayland-1"),
                      RuntimeLink{waylandLinkName("/run/user/10000/wayland-1"), "/run/user/10000/wayland-1"})},
      {"Wayland by absolute path outside the runtime folder goes through a link of ours",
       {"/srv/compositor/wayland-0", runtime, std::nullopt},
       weston,
       renamedWayland(linkName, RuntimeLink{linkName, "/srv/compositor/wayland-0"})},
      {"Wayland by absolute path without a runtime folder",
       {"/srv/compositor/wayland-0", std::nullopt, std::nullopt},
       weston,
       waylandUnreachable(
           "Wayland display: WAYLAND_DISPLAY names its socket by absolute path (/srv/compositor/wayland-0) and "
           "XDG_RUNTIME_DIR, where the sandbox looks for it, is not set; set XDG_RUNTIME_DIR to confine it")},
      {"Wayland named relatively without its socket",
       {"wayland-9", runtime, std::nullopt},
       weston,
       waylandUnreachable("Wayland display: the sandbox looks for its socket at /run/user/1000/wayland-9 "
                          "($XDG_RUNTIME_DIR/$WAYLAND_DISPLAY), where there is none")},
      {"Wayland named relatively without a runtime folder",
       {"wayland-1", std::nullopt, std::nullopt},
       weston,
       waylandUnreachable("Wayland display: XDG_RUNTIME_DIR, where the sandbox looks for its socket, is not set")},
      {"X on its socket file stays", {"wayland-1", runtime, ":0"}, xorg, DisplayPlan{}},
      {"X with a screen number stays", {"wayland-1", runtime, ":0.1"}, fileOnly, DisplayPlan{}},
      {"X on its abstract socket alone is named unix:<n>, which keeps the network",
       {"wayland-1", runtime, ":0.1"},
       abstractOnly,
       renamedX11("unix:0.1")},
      {"unix:<n> on the abstract socket stays", {"wayland-1", runtime, "unix:0"}, abstractOnly, DisplayPlan{}},
      {"unix:<n> on its socket file alone is named :<n>, which the sandbox binds",
       {"wayland-1", runtime, "unix:0"},
       fileOnly,
       renamedX11(":0")},
      {"X over TCP (ssh -X) stays", {"wayland-1", runtime, "localhost:10.0"}, weston, DisplayPlan{}},
      {"X on another host's socket stays", {"wayland-1", runtime, "[::1]:0"}, weston, DisplayPlan{}},
      {"X without any socket",
       {"wayland-1", runtime, ":3"},
       weston,
       x11Unreachable("X display :3: neither the socket file /tmp/.X11-unix/X3 nor an abstract socket of that "
                      "name is there")},
      {"X named without a number is left to fail as it would anyway",
       {"wayland-1", runtime, ":x"},
       weston,
       DisplayPlan{}},
  };
  for (const Row& row : rows) {
    // The returned lookup keeps a reference to the vector, not a copy. That holds because the
    // vectors live in rows, which outlasts the call; a temporary passed here would be left
    // dangling.
    const auto among = [](const std::vector<std::string>& names) {
      return [&names](const std::string& name) {
        for (const std::string& known : names) {
          if (known == name) return true;
        }
        return false;
      };
    };
    // File lookup first, abstract lookup second: both take a path and answer a bool, so swapping
    // them would still compile.
    const DisplaySockets sockets{among(row.sockets.files), among(row.sockets.abstract)};
    EXPECT_EQ(planSandboxDisplay(row.environment, sockets), row.expected) << row.name;
  }
}

TEST(PlanSandboxDisplayTest, OneLinkNamePerSocketThatAnotherLaunchFindsAgain) {
  // The name depends on the path alone, so a later launch meets the same link instead of adding
  // another, and two sockets that share the file name wayland-0 do not compete for one link.
  EXPECT_EQ(waylandLinkName("/srv/a/wayland-0"), waylandLinkName("/srv/a/wayland-0"));
  EXPECT_NE(waylandLinkName("/srv/a/wayland-0"), waylandLinkName("/srv/b/wayland-0"));
  EXPECT_TRUE(waylandLinkName("/srv/a/wayland-0").starts_with("tidewick-wayland-"));
  // The link sits directly in the runtime folder; a slash would make the name point into a folder
  // below it.
  EXPECT_EQ(waylandLinkName("/srv/a/wayland-0").find('/'), std::string::npos);
}

TEST(PlanSandboxDisplayTest, ALinkThatCannotBeMadeLeavesTheNameAndSaysWhy) {
  DisplayPlan plan =
      planSandboxDisplay({"/srv/compositor/wayland-0", "/run/user/1000", std::nullopt},
                         {[](const std::string&) { return true; }, [](const std::string&) { return true; }});
  ASSERT_TRUE(plan.waylandLink);
  // The plan is changed in place. Its link still holds the target at this point, and the message
  // needs it: the call is given only the plan and the cause.
  waylandLinkFailed(plan, "Permission denied");
  // Unset, not the link's name: WAYLAND_DISPLAY must not be pointed at a link that does not exist.
  EXPECT_EQ(plan.waylandDisplay, std::nullopt);
  EXPECT_EQ(plan.waylandLink, std::nullopt);
  EXPECT_EQ(plan.waylandUnreachable,
            "a web process inside it could not reach the Wayland display: WAYLAND_DISPLAY "
            "names a socket outside XDG_RUNTIME_DIR (/srv/compositor/wayland-0) and the "
            "link to it there could not be made (Permission denied)");
}

// An unreachable display turns the sandbox off before any trial is read, but the user's switch and Flatpak still
// come first; only the reason for the kind of display GTK opened counts.
TEST(ChooseSandboxTest, OffWithTheDisplaysReasonWhereAWebProcessCouldNotReachIt) {
  // Both displays get a reason, in different words, so a choice that took the wrong one shows.
  DisplayPlan plan = waylandUnreachable("Wayland display: why");
  plan.x11Unreachable = x11Unreachable("X display :3: why").x11Unreachable;
  struct Row {
    const char* name;
    Text userSwitch;
    bool insideFlatpak;
    DisplayKind kind;
    SandboxChoice expected;
    int trials;
  };
  const Row rows[] = {
      {"Wayland unreachable",
       std::nullopt,
       false,
       DisplayKind::Wayland,
       {false, kOutside + *plan.waylandUnreachable},
       0},
      {"X unreachable", std::nullopt, false, DisplayKind::X11, {false, kOutside + *plan.x11Unreachable}, 0},
      {"another kind of display binds nothing", std::nullopt, false, DisplayKind::Other, {true, std::nullopt}, 1},
      {"the user's switch first",
       "1",
       false,
       DisplayKind::Wayland,
       {false, kOutside + "TIDEWICK_DISABLE_SANDBOX is set; unset it to confine it again"},
       0},
      {"Flatpak gives the display itself", std::nullopt, true, DisplayKind::Wayland, {true, std::nullopt}, 0},
  };
  for (const Row& row : rows) {
    int trials = 0;
    // displayUnreachable turns plan and kind into the third argument: the reason from the matching
    // field, or nothing for Other, even with both fields set. The trial below would succeed, so an
    // off answer can come only from the switch or the display.
    const SandboxChoice choice =
        chooseSandbox(row.userSwitch, row.insideFlatpak, displayUnreachable(plan, row.kind), [&] {
          ++trials;
          return SandboxProbe{};
        });
    EXPECT_EQ(choice, row.expected) << row.name;
    EXPECT_EQ(trials, row.trials) << row.name;
  }
}

}  // namespace
}  // namespace tidewick
