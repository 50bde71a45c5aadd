// The command line: the toggle, refresh and snapshot switches, help and version, and what GApplication may see.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewick {

inline constexpr std::string_view kSnapshotSwitch = "--snapshot";
inline constexpr std::string_view kHelpSwitch = "--help";
inline constexpr std::string_view kVersionSwitch = "--version";
inline constexpr std::string_view kToggleSwitch = "--toggle";
inline constexpr std::string_view kRefreshSwitch = "--refresh";
inline constexpr std::string_view kBackgroundSwitch = "--background";

/// The command line once "--toggle", "--refresh" and "--background" are taken out: whether each was there
/// (exactly, anywhere, any number of times), and every other argument in order, the program path first. The rest of
/// the rules read only `arguments`, so no switch of these is ever a link nor the value of another switch.
struct CommandLine {
  bool toggle = false;
  bool refresh = false;
  bool background = false;
  std::vector<std::string> arguments;
};
CommandLine readCommandLine(const std::vector<std::string>& args);

/// The names of the application actions that "--toggle" and "--refresh" run in the instance already running.
inline constexpr std::string_view kToggleAction = "toggle";
inline constexpr std::string_view kRefreshAction = "refresh";

/// The actions a launch hands to the instance already running, in the order they run: the toggle, then the
/// refresh. None for a plain launch, which activates the running instance instead.
std::vector<std::string_view> forwardedActions(const CommandLine& line);

/// Whether a launch that finds an instance running activates it (which shows its window). A launch with
/// "--background" (the login's) asks nothing of it beyond its actions and links: the window stays as it is.
bool activatesRunningInstance(const CommandLine& line);

/// Whether a launch that starts the application leaves its window hidden until the first activation: asked by
/// "--background", unless "--toggle" asks to show it.
bool startsHidden(const CommandLine& line);

/// The argument after the first exact "--snapshot", unchanged (it may itself start with "--"). Nothing when the
/// switch is absent or is the last argument. `args` is the whole argument list, the program path first.
std::optional<std::string> snapshotPath(const std::vector<std::string>& args);

/// The arguments handed to GApplication, which rejects options it does not know: the program path, then every
/// argument that is neither an option nor the value of a "--snapshot" (the links to open).
std::vector<std::string> applicationArguments(const std::vector<std::string>& args);

enum class CommandLineRequest { kRun, kHelp, kVersion };

/// Whether the command line asks for the usage or the version instead of running: the first exact "--help" or
/// "--version" counts, except where it is the value of a "--snapshot". Other options change nothing.
CommandLineRequest commandLineRequest(const std::vector<std::string>& args);

/// What "--help" prints: the switches, the link form, the hot key and where the service address comes from.
/// `infoJsonPath` is the bundle information document this program reads; `hotKeyLabel` names the hot key that works
/// ("" for none); `hotKeySet`: a key is set all the same, which does not work (taken, or not bound by the desktop).
std::string usageText(std::string_view infoJsonPath, std::string_view hotKeyLabel, bool hotKeySet = false);

/// What "--version" prints: the program's name and `version`, one line.
std::string versionText(std::string_view version);

}  // namespace tidewick
