/*
 * Checks how the text of the login entry is built up in layers. loginEntryExec picks the command,
 * taking the installed launcher's if it has one and otherwise the running program's path, which is
 * quoted as quotedExecArgument does it. desktopEntryValue then escapes a value for the key file,
 * and loginEntryText gives the complete entry. The launcher's command already carries its own
 * quoting and must not be quoted again.
 */
#include "shell/login_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "handles/glib_handle.h"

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
  // Only the codes themselves go, not the blanks around them, hence the double blanks in "tidewick
  // --flag  x"; blanks at the end are trimmed. The scan has to follow quotes and backslashes,
  // since a code inside quotes is part of a path. "%%" must be taken as a pair, or its second half
  // could be read as the start of a code. If nothing but blanks remains, the running program is
  // used.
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
    // The view points into the row's string, which outlives the call. Nothing stays nothing, apart
    // from an empty command, so both cases are really tested.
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
  // Inside the quotes a backslash goes before a double quote, a dollar sign, a backtick and a
  // backslash. A percent sign is doubled instead, since a single one would start a field code.
  // Even a plain path is quoted.
  const Row rows[] = {
      {"plain", "/usr/bin/tidewick", "\"/usr/bin/tidewick\""},
      {"spaces", "/home/a b/tidewick", "\"/home/a b/tidewick\""},
      {"reserved characters", "/x/\"q\"/$HOME/`id`/back\\slash", "\"/x/\\\"q\\\"/\\$HOME/\\`id\\`/back\\\\slash\""},
      {"percent doubled", "/x/100%/t", "\"/x/100%%/t\""},
  };
  for (const auto& [name, argument, expected] : rows) EXPECT_EQ(quotedExecArgument(argument), expected) << name;
}

// A value as a desktop entry holds it: GLib's key file, which the desktop's own readers match, reads back the very
// value that was escaped.
TEST(DesktopEntryValueTest, ReadsBackAsWritten) {
  struct Row {
    const char* name;
    std::string value;
    const char* expected;
  };
  // A key file's reader drops blanks before a value, so leading ones are written as \s and \t,
  // while a tab further in stays as it is. A raw line break would end the value. In the row " \n
  // x" the blank after the break is escaped too, as it still belongs to the leading run.
  const Row rows[] = {
      {"plain", "\"/usr/bin/tidewick\"", "\"/usr/bin/tidewick\""},
      {"a backslash doubled", "\"/a\\\"b\"", "\"/a\\\\\"b\""},
      {"blanks inside stay", "tidewick  --flag\tx", "tidewick  --flag\tx"},
      {"a line break and a carriage return", "\"/a\nb\rc\"", "\"/a\\nb\\rc\""},
      {"blanks at the start", " \tx y", "\\s\\tx y"},
      {"blanks after a line break at the start", " \n x", "\\s\\n\\sx"},
      {"empty", "", ""},
  };
  for (const auto& [name, value, expected] : rows) {
    const std::string escaped = desktopEntryValue(value);
    EXPECT_EQ(escaped, expected) << name;
    const KeyFilePtr file{g_key_file_new()};
    // The escaped value follows the equals sign directly, so leading blanks would be lost here if
    // they were not escaped.
    const std::string text = "[Desktop Entry]\nExec=" + escaped + "\n";
    // Without a loaded file the read below would say nothing about the escaping, so the test stops
    // here.
    ASSERT_TRUE(g_key_file_load_from_data(file.get(), text.c_str(), text.size(), G_KEY_FILE_NONE, nullptr)) << name;
    const GCharPtr readBack{g_key_file_get_string(file.get(), "Desktop Entry", "Exec", nullptr)};
    ASSERT_NE(readBack, nullptr) << name;
    // The comparison is with the original value, not the table's expected text, so a mistake made
    // in both the code and the table still shows.
    EXPECT_EQ(readBack.get(), value) << name;
  }
}

// The whole file, written out: the Exec line is the command's quoting for the launcher, then the key file's own
// escaping on top.
TEST(LoginEntryTextTest, TheWholeEntry) {
  struct Row {
    const char* name;
    std::optional<std::string> launcherExec;
    const char* executable;
    const char* expected;
  };
  // In tide\wick the one backslash becomes two by the quoting and four by the key file's escaping,
  // which a C++ literal spells with eight. The quote and the dollar sign get one backslash from
  // the quoting and so two in the file. A line break passes the quoting unchanged and becomes \n
  // only in the second layer.
  const Row rows[] = {
      {"not installed: the running program", std::nullopt, "/home/kim/src/build/bin/tidewick",
       "[Desktop Entry]\n"
       "Type=Application\n"
       "Name=Tidewick\n"
       "Exec=\"/home/kim/src/build/bin/tidewick\" --background\n"
       "Icon=app.tidewick.Tidewick\n"
       "X-GNOME-Autostart-enabled=true\n"},
      {"installed: the launcher's command", "/usr/bin/tidewick %U", "/tmp/build/bin/tidewick",
       "[Desktop Entry]\n"
       "Type=Application\n"
       "Name=Tidewick\n"
       "Exec=/usr/bin/tidewick --background\n"
       "Icon=app.tidewick.Tidewick\n"
       "X-GNOME-Autostart-enabled=true\n"},
      {"reserved characters: the quoting's backslashes doubled", std::nullopt, "/home/a \"b\"/$x/tide\\wick",
       "[Desktop Entry]\n"
       "Type=Application\n"
       "Name=Tidewick\n"
       "Exec=\"/home/a \\\\\"b\\\\\"/\\\\$x/tide\\\\\\\\wick\" --background\n"
       "Icon=app.tidewick.Tidewick\n"
       "X-GNOME-Autostart-enabled=true\n"},
      {"a line break in the path stays on one line", std::nullopt, "/tmp/a\nb/tidewick",
       "[Desktop Entry]\n"
       "Type=Application\n"
       "Name=Tidewick\n"
       "Exec=\"/tmp/a\\nb/tidewick\" --background\n"
       "Icon=app.tidewick.Tidewick\n"
       "X-GNOME-Autostart-enabled=true\n"},
  };
  for (const auto& [name, launcherExec, executable, expected] : rows) {
    const std::optional<std::string_view> exec =
        launcherExec ? std::optional<std::string_view>(*launcherExec) : std::nullopt;
    // The whole text is compared, so the order of the keys and the line break at the end are fixed
    // too.
    EXPECT_EQ(loginEntryText(exec, executable), expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
