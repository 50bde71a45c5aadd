/*
 * Checks which way the hot key reaches the program: it listens itself, the desktop holds a
 * shortcut that runs it, or the user has to bind a command. hotKeyWay picks the way from the
 * facts, desktopShortcutStep keeps the desktop's shortcut in step with the setting, and the
 * remaining functions produce the command, the sway line and the texts shown. Keys come in as
 * accelerator texts, and different spellings of one key must count as equal throughout.
 */
#include "shell/hot_key_way.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tidewick {
namespace {

TEST(HotKeyWayTest, WhichWayFromTheFacts) {
  using enum HotKeyWay;
  struct Row {
    const char* name;
    HotKeyFacts facts;
    HotKeyWay expected;
  };
  // After the display, the flags say in turn: there is no portal, the desktop can hold a shortcut,
  // a shortcut of ours is in place. The first stays false while the portal is still unknown, which
  // counts as listening. A shortcut in place wins even on X11, but only if the desktop can hold
  // one: {X11, false, false, true} listens.
  const Row rows[] = {
      {"X11: our own grab", {DisplayKind::X11, false, true, false}, Listens},
      {"X11, no portal either: still the grab", {DisplayKind::X11, true, true, false}, Listens},
      {"Wayland with a portal (or not known yet)", {DisplayKind::Wayland, false, true, false}, Listens},
      {"GNOME on Wayland before 48", {DisplayKind::Wayland, true, true, false}, DesktopShortcut},
      {"the shortcut in place, the portal not asked", {DisplayKind::Wayland, false, true, true}, DesktopShortcut},
      {"the shortcut in place on X11 (made on Wayland)", {DisplayKind::X11, false, true, true}, DesktopShortcut},
      {"a shortcut of ours the desktop cannot hold", {DisplayKind::X11, false, false, true}, Listens},
      {"sway", {DisplayKind::Wayland, true, false, false}, BindYourself},
      {"another display without a portal", {DisplayKind::Other, true, false, false}, BindYourself},
  };
  for (const auto& [name, facts, expected] : rows) EXPECT_EQ(hotKeyWay(facts), expected) << name;
}

// Made on the user's word only; once there it follows the setting, and goes with "no hot key".
TEST(HotKeyWayTest, TheShortcutFollowsTheUsersWord) {
  using enum ShortcutStep;
  struct Row {
    const char* name;
    // The key of the shortcut we already have at the desktop, or nothing if we have none.
    std::optional<std::string> ours;
    const char* wanted;
    bool chosen;
    ShortcutStep expected;
  };
  // Keys are compared after reading, not as text: "<Mod4>K" and "<Super>k" are the same key, so
  // nothing is rewritten. The chosen flag matters only while there is no shortcut of ours; once
  // there is one, a different key is written with either value.
  const Row rows[] = {
      {"none, a key in the setting: nothing written", std::nullopt, "<Alt>space", false, Keep},
      {"none, the user chose a key", std::nullopt, "<Super>k", true, Write},
      {"ours, the same key", "<Super>k", "<Super>k", false, Keep},
      {"ours, the same key spelt otherwise", "<Mod4>K", "<Super>k", true, Keep},
      {"ours, another key chosen", "<Super>k", "<Control><Alt>t", true, Write},
      {"ours, the setting changed from outside", "<Super>k", "<Control><Alt>t", false, Write},
      {"ours, no hot key", "<Super>k", "", false, Remove},
      {"ours, none chosen", "<Super>k", "", true, Remove},
      {"none, no hot key", std::nullopt, "", true, Keep},
  };
  for (const auto& [name, ours, wanted, chosen, expected] : rows) {
    EXPECT_EQ(desktopShortcutStep(ours, wanted, chosen), expected) << name;
  }
}

TEST(HotKeyWayTest, TheCommandTheShortcutRuns) {
  struct Row {
    const char* executable;
    const char* expected;
  };
  // Quotes are added only where a shell would otherwise split or expand the path. A single quote
  // cannot stand inside single quotes, so al's closes them, adds an escaped quote and opens them
  // again. $HOME is part of the directory's name here and must not be expanded.
  const Row rows[] = {
      {"/usr/bin/tidewick", "/usr/bin/tidewick --toggle"},
      {"/home/al/src/tidewick/build/bin/tidewick", "/home/al/src/tidewick/build/bin/tidewick --toggle"},
      {"/opt/my apps/tidewick", "'/opt/my apps/tidewick' --toggle"},
      {"/opt/al's/tidewick", "'/opt/al'\\''s/tidewick' --toggle"},
      {"/opt/$HOME/tidewick", "'/opt/$HOME/tidewick' --toggle"},
  };
  for (const auto& [executable, expected] : rows) EXPECT_EQ(toggleCommand(executable), expected) << executable;
}

TEST(HotKeyWayTest, SwaysLine) {
  struct Row {
    const char* accelerator;
    const char* expected;
  };
  // Alt is written Mod1 and Super Mod4, and the order is fixed: "<Shift><Super>F1" gives
  // Mod4+Shift+F1. The command is the bare program name, where toggleCommand uses the executable's
  // full path.
  const Row rows[] = {
      {"<Alt>space", "bindsym Mod1+space exec tidewick --toggle"},
      {"<Control><Alt>t", "bindsym Control+Mod1+t exec tidewick --toggle"},
      {"<Shift><Super>F1", "bindsym Mod4+Shift+F1 exec tidewick --toggle"},
  };
  for (const auto& [accelerator, expected] : rows) {
    EXPECT_EQ(swayBinding(*readAccelerator(accelerator)), expected) << accelerator;
  }
}

TEST(HotKeyWayTest, TheChooserSaysWhichWay) {
  const std::optional<KeyCombination> superK = readAccelerator("<Super>k");
  EXPECT_EQ(hotKeyWayText(HotKeyWay::Listens, superK, "GNOME"), "Tidewick listens for it while it runs.");
  // The desktop's name appears only in this text; the Listens text above is given the same name
  // and leaves it out.
  EXPECT_EQ(hotKeyWayText(HotKeyWay::DesktopShortcut, superK, "GNOME"),
            "Your desktop runs Tidewick with it: the key becomes a shortcut in GNOME's keyboard settings.");
  EXPECT_EQ(hotKeyWayText(HotKeyWay::BindYourself, superK, ""),
            "This desktop lets no program have a key of its own. Bind the command \"tidewick --toggle\" in its "
            "settings; on sway, add to its configuration: bindsym Mod4+k exec tidewick --toggle");
  // No key yet: the line shows the default.
  EXPECT_NE(hotKeyWayText(HotKeyWay::BindYourself, std::nullopt, "").find("bindsym Mod1+space exec"),
            std::string::npos);
}

// --help names the key only where the running program last kept it as working, and only while the setting is it.
TEST(HotKeyWayTest, HelpNamesTheKeyLastKnownToWork) {
  struct Row {
    const char* name;
    const char* setting;
    std::optional<std::string> bound;
    std::optional<std::string> expected;
  };
  // The stored key alone is not enough: with "<Alt>space" stored, the settings "<Super>k" and ""
  // both give nothing, while "<Mod1>space" still matches.
  const Row rows[] = {
      {"bound", "<Alt>space", "<Alt>space", "<Alt>space"},
      {"bound, spelt otherwise", "<Mod1>space", "<Alt>space", "<Alt>space"},
      {"never known to work", "<Alt>space", std::nullopt, std::nullopt},
      {"another key worked", "<Super>k", "<Alt>space", std::nullopt},
      {"no hot key", "", "<Alt>space", std::nullopt},
  };
  for (const auto& [name, setting, bound, expected] : rows) {
    const std::optional<KeyCombination> key = helpHotKey(setting, bound);
    // The key is turned back into text for the comparison, which also shows that Mod1 comes out as
    // Alt. A missing key stays nullopt and is not dereferenced.
    EXPECT_EQ(key ? std::optional(acceleratorText(*key)) : std::nullopt, expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
