/*
 * Checks how the program's arguments are split between their readers. readCommandLine goes first:
 * it turns the toggle, refresh and background switches into flags and leaves the other arguments
 * in order. snapshotPath and applicationArguments then work on that remainder, while
 * forwardedActions, startsHidden and activatesRunningInstance work on the flags.
 * commandLineRequest looks for help and version in an argument list, and usageText and versionText
 * build what is printed for them. The functions under test take lists and strings and return
 * values, so nothing is launched here.
 */
#include "startup/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tidewick {
namespace {

using Args = std::vector<std::string>;

// Whatever follows the first switch is the path, even when it looks like an option itself. A
// switch with nothing after it counts as no snapshot.
TEST(SnapshotPathTest, TakesTheArgumentAfterTheFirstSwitch) {
  struct Row {
    const char* name;
    Args args;
    std::optional<std::string> path;
  };
  // The switch must match exactly, so "--snapshot=x.png" and "--Snapshot" give no path. With two
  // switches the second pair is ignored here, though applicationArguments still has to remove it.
  const Row rows[] = {
      {"no switch", {"tidewick"}, std::nullopt},
      {"bare file name", {"tidewick", "--snapshot", "shot.png"}, "shot.png"},
      {"switch last", {"tidewick", "--snapshot"}, std::nullopt},
      {"given twice: the first counts", {"tidewick", "--snapshot", "a.png", "--snapshot", "b.png"}, "a.png"},
      {"path starting with dashes", {"tidewick", "--snapshot", "--odd.png"}, "--odd.png"},
      {"equals form does not count", {"tidewick", "--snapshot=x.png"}, std::nullopt},
      {"letter case counts", {"tidewick", "--Snapshot", "x.png"}, std::nullopt},
      {"after a link", {"tidewick", "tidewick://join/ABCDEFGHIJ", "--snapshot", "/tmp/x.png"}, "/tmp/x.png"},
  };
  for (const auto& [name, args, path] : rows) {
    EXPECT_EQ(snapshotPath(args), path) << name;
  }
}

// GApplication fails on options it does not know, so it only sees the program and the links.
TEST(ApplicationArgumentsTest, KeepsProgramAndLinksOnly) {
  // The first argument is kept as the program's name and is not judged as an option or link.
  struct Row {
    const char* name;
    Args args;
    Args expected;
  };
  // A snapshot switch takes its value out with it: from "--snapshot x.png link" only the link is
  // left. Without that, the file name would remain as a stray argument. The empty list has no
  // program name to keep and must give an empty list.
  const Row rows[] = {
      {"program only", {"tidewick"}, {"tidewick"}},
      {"snapshot removed", {"tidewick", "--snapshot", "x.png"}, {"tidewick"}},
      {"link kept", {"tidewick", "tidewick://join/ABCDEFGHIJ"}, {"tidewick", "tidewick://join/ABCDEFGHIJ"}},
      {"link after snapshot",
       {"tidewick", "--snapshot", "x.png", "tidewick://join/ABCDEFGHIJ"},
       {"tidewick", "tidewick://join/ABCDEFGHIJ"}},
      {"second snapshot and its value removed",
       {"tidewick", "--snapshot", "a.png", "--snapshot", "b.png"},
       {"tidewick"}},
      {"dash-led snapshot value removed", {"tidewick", "--snapshot", "--odd.png"}, {"tidewick"}},
      {"unknown option dropped", {"tidewick", "--verbose"}, {"tidewick"}},
      {"empty list", {}, {}},
  };
  for (const auto& [name, args, expected] : rows) {
    EXPECT_EQ(applicationArguments(args), expected) << name;
  }
}

// Help and version end the program before anything starts, so a value or a near miss must not trigger them.
TEST(CommandLineRequestTest, FirstHelpOrVersionSwitchCounts) {
  using enum CommandLineRequest;
  // The result is a single value, not a set of flags, which is why the order of help and version
  // matters.
  struct Row {
    const char* name;
    Args args;
    CommandLineRequest request;
  };
  // The scan starts after the program's path and steps over the value of each snapshot switch, so
  // "--snapshot --help" is a normal run with a file named --help, while "--snapshot x.png --help"
  // asks for help. Unknown switches do not stop the scan: "--verbose --help" still gives kHelp.
  const Row rows[] = {
      {"program only", {"tidewick"}, kRun},
      {"empty list", {}, kRun},
      {"help", {"tidewick", "--help"}, kHelp},
      {"version", {"tidewick", "--version"}, kVersion},
      {"help before version", {"tidewick", "--help", "--version"}, kHelp},
      {"version before help", {"tidewick", "--version", "--help"}, kVersion},
      {"after a link", {"tidewick", "tidewick://join/ABCDEFGHIJ", "--version"}, kVersion},
      {"after a snapshot and its value", {"tidewick", "--snapshot", "x.png", "--help"}, kHelp},
      {"as the snapshot's value", {"tidewick", "--snapshot", "--help"}, kRun},
      {"as a second snapshot's value", {"tidewick", "--snapshot", "a.png", "--snapshot", "--version"}, kRun},
      {"the program's own path", {"--help"}, kRun},
      {"unknown switch ignored", {"tidewick", "--verbose"}, kRun},
      {"unknown switch before help", {"tidewick", "--verbose", "--help"}, kHelp},
      {"equals form", {"tidewick", "--help=all"}, kRun},
      {"letter case counts", {"tidewick", "--Version"}, kRun},
      {"single dash", {"tidewick", "-help"}, kRun},
  };
  for (const auto& [name, args, request] : rows) {
    EXPECT_EQ(commandLineRequest(args), request) << name;
  }
}

// Looks for fragments and not the full text, so the wording around them can change without
// touching this test.
TEST(UsageTextTest, NamesSwitchesLinkFormAndConfiguration) {
  // The space in the path shows that it is printed as given, with no quotes or escapes added.
  const std::string path = "/opt/tide wick/share/tidewick/info.json";
  const std::string usage = usageText(path, "Alt+Space");
  struct Row {
    const char* name;
    std::string text;
  };
  // Some fragments carry layout on purpose. The blank after "--toggle" demands the bare switch, a
  // leading line break puts the hot key sentence at the start of a line, and the path needs a line
  // of its own, indented by four spaces.
  const Row rows[] = {
      {"snapshot switch", "--snapshot <path>"},
      {"toggle switch", "--toggle "},
      {"refresh switch", "--refresh "},
      {"background switch", "--background "},
      {"help switch", "--help"},
      {"version switch", "--version"},
      {"join link form", "tidewick://join/<code>"},
      {"the hot key", "\nAlt+Space shows or hides the window"},
      {"configuration entry", "\"TidewickURL\""},
      {"the document this program reads, as given", "\n    " + path + "\n"},
      {"built-in service", "https://app.tidewick.app/"},
  };
  for (const auto& [name, text] : rows) {
    EXPECT_NE(usage.find(text), std::string::npos) << name;
  }
  // A text without a final line break would leave the shell's prompt on the last line of the
  // usage.
  ASSERT_TRUE(usage.ends_with('\n'));
}

// The usage names the hot key the user chose, as texts name it, and says so when there is none.
TEST(UsageTextTest, NamesTheChosenHotKey) {
  struct Row {
    const char* name;
    const char* label;
    const char* present;
    // This text belongs to another case and must be missing. With the label Shift+Ctrl+K, finding
    // Alt+Space would mean that the default key was written into the text regardless of the
    // choice.
    const char* absent;
  };
  // An empty label stands for no hot key and replaces the whole sentence; it must not leave "shows
  // or hides the window" behind without a key in front.
  const Row rows[] = {
      {"the default", "Alt+Space", "\nAlt+Space shows or hides the window", "No hot key"},
      {"a chosen key", "Shift+Ctrl+K", "\nShift+Ctrl+K shows or hides the window", "Alt+Space"},
      {"none", "", "\nNo hot key is set", "shows or hides the window ("},
  };
  for (const auto& [name, label, present, absent] : rows) {
    const std::string usage = usageText("/usr/share/tidewick/info.json", label);
    EXPECT_NE(usage.find(present), std::string::npos) << name;
    EXPECT_EQ(usage.find(absent), std::string::npos) << name;
  }
  // A key set that does not work is not named, and not said to be missing either.
  const std::string notWorking = usageText("/usr/share/tidewick/info.json", "", true);
  // The label is empty in this call as well, so only the third argument, true here, separates
  // "none works" from "none is set".
  EXPECT_NE(notWorking.find("\nNo hot key works at the moment"), std::string::npos);
  EXPECT_EQ(notWorking.find("No hot key is set"), std::string::npos);
}

// A terminal of the classic width shows it without wrapping, whatever key it names.
TEST(UsageTextTest, FitsEightyColumns) {
  // The last label has 30 characters, which leaves 50 columns for the rest of its line. The empty
  // label is included because it selects other sentences, and the inner loop covers both wordings
  // of these.
  for (const char* label : {"", "Alt+Space", "Shift+Ctrl+Alt+Super+Page Down"}) {
    for (const bool set : {false, true}) {
      // getline drops the line break, so size() is the length of the line itself. It counts bytes:
      // a character outside ASCII would count more than once, making the check stricter than the
      // columns on screen.
      std::istringstream lines(usageText("/usr/share/tidewick/info.json", label, set));
      for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
      }
    }
  }
}

TEST(VersionTextTest, IsNameAndVersionOnOneLine) {
  // The version is inserted as passed, whether it has two parts or three.
  EXPECT_EQ(versionText("1.0"), "tidewick 1.0\n");
  EXPECT_EQ(versionText("2.13.4"), "tidewick 2.13.4\n");
}

// "--toggle" and "--refresh" leave the command line before anything else reads it.
TEST(ReadCommandLineTest, TakesOutTheToggleAndRefreshSwitches) {
  struct Row {
    const char* name;
    Args args;
    bool toggle;
    bool refresh;
    // What later readers get to see: the program's path, links, the snapshot pair and unknown
    // options, in their first order.
    Args rest;
  };
  // Repeated switches are all removed but set their flag once. Unlike commandLineRequest, this
  // step does not protect the value of a snapshot: in "--snapshot --toggle x.png" the toggle is
  // taken out and x.png moves up to become the path. Near misses such as "--toggle=1" stay in the
  // list, and applicationArguments drops unknown options later.
  const Row rows[] = {
      {"program only", {"tidewick"}, false, false, {"tidewick"}},
      {"toggle alone", {"tidewick", "--toggle"}, true, false, {"tidewick"}},
      {"toggle given twice", {"tidewick", "--toggle", "--toggle"}, true, false, {"tidewick"}},
      {"refresh alone", {"tidewick", "--refresh"}, false, true, {"tidewick"}},
      {"refresh given twice", {"tidewick", "--refresh", "--refresh"}, false, true, {"tidewick"}},
      {"both, either order", {"tidewick", "--refresh", "--toggle"}, true, true, {"tidewick"}},
      {"link kept in place",
       {"tidewick", "--toggle", "tidewick://join/ABCDEFGHIJ"},
       true,
       false,
       {"tidewick", "tidewick://join/ABCDEFGHIJ"}},
      {"link kept beside refresh",
       {"tidewick", "tidewick://join/ABCDEFGHIJ", "--refresh"},
       false,
       true,
       {"tidewick", "tidewick://join/ABCDEFGHIJ"}},
      {"not the snapshot's value",
       {"tidewick", "--snapshot", "--toggle", "x.png"},
       true,
       false,
       {"tidewick", "--snapshot", "x.png"}},
      {"refresh is not the snapshot's value either",
       {"tidewick", "--snapshot", "--refresh", "x.png"},
       false,
       true,
       {"tidewick", "--snapshot", "x.png"}},
      {"equals form is another option", {"tidewick", "--toggle=1"}, false, false, {"tidewick", "--toggle=1"}},
      {"refresh's equals form too", {"tidewick", "--refresh=now"}, false, false, {"tidewick", "--refresh=now"}},
      {"letter case counts", {"tidewick", "--Toggle"}, false, false, {"tidewick", "--Toggle"}},
      {"letter case counts for refresh", {"tidewick", "--REFRESH"}, false, false, {"tidewick", "--REFRESH"}},
      {"single dash is another option", {"tidewick", "-toggle"}, false, false, {"tidewick", "-toggle"}},
      {"program path is never the switch", {"--toggle"}, false, false, {"--toggle"}},
      {"program path is never refresh", {"--refresh"}, false, false, {"--refresh"}},
      {"empty list", {}, false, false, {}},
  };
  for (const auto& [name, args, toggle, refresh, rest] : rows) {
    // The flags and the remainder are checked together, since a switch that set its flag but
    // stayed in the list would be read a second time.
    const CommandLine line = readCommandLine(args);
    EXPECT_EQ(line.toggle, toggle) << name;
    EXPECT_EQ(line.refresh, refresh) << name;
    EXPECT_EQ(line.arguments, rest) << name;
  }
}

// What a second launch asks of the running instance: nothing for a plain launch (it activates instead), and the
// toggle before the refresh whatever order the switches came in.
TEST(ForwardedActionsTest, ToggleThenRefresh) {
  using Actions = std::vector<std::string_view>;
  struct Row {
    const char* name;
    Args args;
    Actions actions;
  };
  // The flags hold neither order nor number, so "--refresh --toggle --refresh" becomes toggle,
  // then refresh, each once. An empty list is the plain case, also when only a link was given.
  const Row rows[] = {
      {"plain launch", {"tidewick"}, {}},
      {"link only", {"tidewick", "tidewick://join/ABCDEFGHIJ"}, {}},
      {"toggle", {"tidewick", "--toggle"}, {"toggle"}},
      {"refresh", {"tidewick", "--refresh"}, {"refresh"}},
      {"both", {"tidewick", "--refresh", "--toggle", "--refresh"}, {"toggle", "refresh"}},
      {"help and version are no actions", {"tidewick", "--help", "--version"}, {}},
  };
  for (const auto& [name, args, actions] : rows) {
    // Goes through readCommandLine instead of filling the flags by hand, so the path from switch
    // to action name is covered as a whole.
    EXPECT_EQ(forwardedActions(readCommandLine(args)), actions) << name;
  }
}

// "--background" is read as "--toggle" is; a launch with it starts hidden unless it toggles too, and never activates a
// running instance (the login's launch must not bring a window forward).
TEST(ReadCommandLineTest, TakesOutTheBackgroundSwitch) {
  // hidden and activates are separate columns because neither is the opposite of the other: with
  // background and toggle together the window is shown, yet the running instance is not activated.
  struct Row {
    const char* name;
    Args args;
    bool background;
    bool hidden;
    bool activates;
    Args rest;
  };
  // Trace of the toggle row: both switches leave the list, background is true, the toggle cancels
  // hiding, and activation stays off. A link does not change these answers; it remains in the
  // arguments while the launch is still hidden.
  const Row rows[] = {
      {"plain launch", {"tidewick"}, false, false, true, {"tidewick"}},
      {"background", {"tidewick", "--background"}, true, true, false, {"tidewick"}},
      {"given twice", {"tidewick", "--background", "--background"}, true, true, false, {"tidewick"}},
      {"with a refresh", {"tidewick", "--refresh", "--background"}, true, true, false, {"tidewick"}},
      {"with a toggle: shown", {"tidewick", "--background", "--toggle"}, true, false, false, {"tidewick"}},
      {"with a link",
       {"tidewick", "--background", "tidewick://join/ABCDEFGHIJ"},
       true,
       true,
       false,
       {"tidewick", "tidewick://join/ABCDEFGHIJ"}},
      {"not the snapshot's value",
       {"tidewick", "--snapshot", "--background", "x.png"},
       true,
       true,
       false,
       {"tidewick", "--snapshot", "x.png"}},
      {"equals form is another option",
       {"tidewick", "--background=1"},
       false,
       false,
       true,
       {"tidewick", "--background=1"}},
      {"letter case counts", {"tidewick", "--Background"}, false, false, true, {"tidewick", "--Background"}},
      {"program path is never the switch", {"--background"}, false, false, true, {"--background"}},
  };
  for (const auto& [name, args, background, hidden, activates, rest] : rows) {
    const CommandLine line = readCommandLine(args);
    EXPECT_EQ(line.background, background) << name;
    EXPECT_EQ(startsHidden(line), hidden) << name;
    EXPECT_EQ(activatesRunningInstance(line), activates) << name;
    EXPECT_EQ(line.arguments, rest) << name;
  }
}

// What a toggling second launch reads and forwards, end to end through the three rules.
TEST(ReadCommandLineTest, SnapshotAndLinksReadTheRest) {
  // Order matters here. Taking out the toggle first leaves "--snapshot s.png" followed by the
  // link, so the path is s.png; snapshotPath on the raw list would return "--toggle". The last two
  // checks therefore read line.arguments.
  const CommandLine line =
      readCommandLine({"tidewick", "--snapshot", "--toggle", "s.png", "tidewick://join/ABCDEFGHIJ"});
  EXPECT_TRUE(line.toggle);
  EXPECT_EQ(snapshotPath(line.arguments), "s.png");
  EXPECT_EQ(applicationArguments(line.arguments), (Args{"tidewick", "tidewick://join/ABCDEFGHIJ"}));
}

}  // namespace
}  // namespace tidewick
