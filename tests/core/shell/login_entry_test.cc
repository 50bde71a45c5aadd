#include "shell/login_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tidewick {
namespace {

// The entry starts the program quietly ("--background"): a login shows the tray item, not the window.
TEST(LoginEntryExecTest, PrefersTheInstalledLauncherWithoutFieldCodes) {
  struct Row {
    const char* name;
    std::optional<std::string> launcherExec;
    const char* executable;
    const char* expected;
  };
  const Row rows[] = {
      {"not installed: the running program, quoted", std::nullopt, "/home/kim/src/build/bin/tidewick",
       "\"/home/kim/src/build/bin/tidewick\" --background"},
      {"installed: the launcher's command without %u", "\"/usr/local/bin/tidewick\" %u", "/tmp/build/bin/tidewick",
       "\"/usr/local/bin/tidewick\" --background"},
      {"a bare command name stays as the launcher has it", "tidewick %U", "/tmp/b/tidewick", "tidewick --background"},
      {"codes in the middle go, the arguments around them stay", "tidewick %f --flag %i x", "/b/t",
       "tidewick  --flag  x --background"},
      {"a literal percent stays escaped", "tidewick --label=100%% %u", "/b/t", "tidewick --label=100%% --background"},
      {"a percent sign inside quotes is left alone", "\"/opt/a %u b/tidewick\" %u", "/b/t",
       "\"/opt/a %u b/tidewick\" --background"},
      {"an escaped quote does not end the quoting", "\"/opt/a\\\" %u\" %U", "/b/t", "\"/opt/a\\\" %u\" --background"},
      {"only field codes: the running program", " %u %F ", "/b/t", "\"/b/t\" --background"},
      {"empty launcher command: the running program", "", "/b/t", "\"/b/t\" --background"},
  };
  for (const auto& [name, launcherExec, executable, expected] : rows) {
    const std::optional<std::string_view> exec =
        launcherExec ? std::optional<std::string_view>(*launcherExec) : std::nullopt;
    EXPECT_EQ(loginEntryExec(exec, executable), expected) << name;
  }
}

TEST(QuotedExecArgumentTest, KeepsEveryPathIntact) {
  struct Row {
    const char* name;
    const char* argument;
    const char* expected;
  };
  const Row rows[] = {
      {"plain", "/usr/bin/tidewick", "\"/usr/bin/tidewick\""},
      {"spaces", "/home/a b/tidewick", "\"/home/a b/tidewick\""},
      {"reserved characters", "/x/\"q\"/$HOME/`id`/back\\slash", "\"/x/\\\"q\\\"/\\$HOME/\\`id\\`/back\\\\slash\""},
      {"percent doubled", "/x/100%/t", "\"/x/100%%/t\""},
  };
  for (const auto& [name, argument, expected] : rows) EXPECT_EQ(quotedExecArgument(argument), expected) << name;
}

}  // namespace
}  // namespace tidewick
