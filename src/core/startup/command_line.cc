#include "startup/command_line.h"

#include "shell/service_address.h"
#include "text/translation.h"

namespace tidewick {

CommandLine readCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // The program path is never a switch, whatever it is called.
    if (i > 0 && args[i] == kToggleSwitch) {
      line.toggle = true;
      continue;
    }
    if (i > 0 && args[i] == kRefreshSwitch) {
      line.refresh = true;
      continue;
    }
    if (i > 0 && args[i] == kBackgroundSwitch) {
      line.background = true;
      continue;
    }
    line.arguments.push_back(args[i]);
  }
  return line;
}

std::vector<std::string_view> forwardedActions(const CommandLine& line) {
  std::vector<std::string_view> actions;
  if (line.toggle) actions.push_back(kToggleAction);
  if (line.refresh) actions.push_back(kRefreshAction);
  return actions;
}

bool activatesRunningInstance(const CommandLine& line) { return forwardedActions(line).empty() && !line.background; }

bool startsHidden(const CommandLine& line) { return line.background && !line.toggle; }

std::optional<std::string> snapshotPath(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != kSnapshotSwitch) continue;
    if (i + 1 == args.size()) return std::nullopt;
    return args[i + 1];
  }
  return std::nullopt;
}

std::vector<std::string> applicationArguments(const std::vector<std::string>& args) {
  std::vector<std::string> forwarded;
  if (args.empty()) return forwarded;
  forwarded.push_back(args.front());
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == kSnapshotSwitch) {
      ++i;  // its value is not a link
      continue;
    }
    if (args[i].starts_with('-')) continue;
    forwarded.push_back(args[i]);
  }
  return forwarded;
}

CommandLineRequest commandLineRequest(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == kSnapshotSwitch) {
      ++i;  // a snapshot may be called "--help"
    } else if (args[i] == kHelpSwitch) {
      return CommandLineRequest::kHelp;
    } else if (args[i] == kVersionSwitch) {
      return CommandLineRequest::kVersion;
    }
  }
  return CommandLineRequest::kRun;
}

std::string usageText(std::string_view infoJsonPath, std::string_view hotKeyLabel, bool hotKeySet) {
  // Each paragraph is one text to translate; switches, link forms and paths stay as they are.
  std::string text =
      // TRANSLATORS: keep the switches and the placeholders in angle brackets; align the next lines under the
      // first switch, within 80 columns.
      _("Usage: tidewick [--toggle] [--refresh] [--background] [--snapshot <path>]\n"
        "                [tidewick://join/<code>]\n"
        "       tidewick --help | --version\n");
  text += "\n";
  text +=
      _("The Tidewick assistant's web app in a window, and today's tasks in the tray.\n"
        "Starting tidewick again hands over to the one already running.\n");
  if (hotKeyLabel.empty() && hotKeySet) {
    text +=
        // TRANSLATORS: within 80 columns.
        _("No hot key works at the moment; the application menu's \"Keyboard Shortcut\"\n"
          "chooses one that does.\n");
  } else if (hotKeyLabel.empty()) {
    text += _("No hot key is set; the application menu's \"Keyboard Shortcut\" sets one.\n");
  } else {
    // TRANSLATORS: %s is the hot key the user chose, "Alt+Space"; within 80 columns with it.
    text += fillIn(_("%s shows or hides the window from anywhere;\n"
                     "the application menu's \"Keyboard Shortcut\" changes the key.\n"),
                   hotKeyLabel);
  }
  text += "\n";
  text +=
      // TRANSLATORS: keep the switches in the first column and align the descriptions, within 80 columns.
      _("Options:\n"
        "  --toggle           show or hide the window of the Tidewick already running\n"
        "                     (bind it to a key in the desktop's keyboard settings)\n"
        "  --refresh          fetch today's tasks again in the Tidewick already running\n"
        "                     (or start Tidewick, which fetches them as it starts)\n"
        "  --background       start without showing the window (as at login); the\n"
        "                     first activation shows it. Does nothing to a running one\n"
        "  --snapshot <path>  write a PNG of the page to <path> three seconds after\n"
        "                     every finished page load\n"
        "  --help             print this help and exit\n"
        "  --version          print the version and exit\n"
        "Other arguments that start with \"-\" are ignored.\n");
  text += "\n";
  text +=
      _("Links:\n"
        "  tidewick://join/<code>  opens the service's join page for <code>\n"
        "                          (10 to 100 of A-Z a-z 0-9 _ -)\n");
  text += "\n";
  text +=
      // TRANSLATORS: keep "TidewickURL" and the paths; the next line is the file this program reads.
      _("Configuration:\n"
        "  The service's address is the \"TidewickURL\" entry of\n");
  text += "    ";
  text += infoJsonPath;
  text += "\n";
  // TRANSLATORS: %s is the built-in address of the service.
  text += fillIn(_("  (<prefix>/share/tidewick/info.json for <prefix>/bin/tidewick).\n"
                   "  Without one: %s\n"),
                 kDefaultBaseUrl);
  return text;
}

std::string versionText(std::string_view version) {
  std::string text = "tidewick ";
  text += version;
  text += "\n";
  return text;
}

}  // namespace tidewick
