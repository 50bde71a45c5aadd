#include "shell/desktop_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tidewick {
namespace {

TEST(DesktopKeysTest, WhichDesktopsSettingsApply) {
  struct Row {
    const char* currentDesktop;
    KeyDesktop expected;
  };
  const Row rows[] = {
      {"GNOME", KeyDesktop::Gnome},
      {"ubuntu:GNOME", KeyDesktop::Gnome},
      {"GNOME-Classic:GNOME", KeyDesktop::Gnome},
      {"gnome", KeyDesktop::Gnome},
      {"Budgie:GNOME", KeyDesktop::Gnome},
      {"X-Cinnamon", KeyDesktop::Cinnamon},
      {"MATE", KeyDesktop::Mate},
      {"XFCE", KeyDesktop::Xfce},
      {"KDE", KeyDesktop::Other},
      {"sway", KeyDesktop::Other},
      {"", KeyDesktop::Other},
      {"::", KeyDesktop::Other},
      {"Unity:Unity7:ubuntu", KeyDesktop::Gnome},
  };
  for (const auto& [currentDesktop, expected] : rows) {
    EXPECT_EQ(keyDesktop(currentDesktop), expected) << currentDesktop;
  }
}

// A key bound to one of the desktop's actions is found in any of the desktop's spellings; disabled entries and
// keys held with other modifiers are not; the first setting that binds it names the use.
TEST(DesktopKeysTest, AKeyTheDesktopUsesIsFound) {
  const DesktopKeyList windowMenu{"activate-window-menu", {"<Alt>space"}};
  struct Row {
    const char* name;
    const char* ours;
    std::vector<DesktopKeyList> lists;
    std::optional<DesktopKeyUse> expected;
  };
  const DesktopKeyUse menuUse{KeyDesktop::Gnome, "activate-window-menu", false};
  const Row rows[] = {
      {"the same spelling", "<Alt>space", {windowMenu}, menuUse},
      {"the key's name in another case", "<Alt>space", {{"activate-window-menu", {"<Alt>Space"}}}, menuUse},
      {"Mod1 for Alt", "<Alt>space", {{"activate-window-menu", {"<Mod1>space"}}}, menuUse},
      {"Primary for Control",
       "<Control><Alt>t",
       {{"terminal", {"<Primary><Alt>t"}}},
       DesktopKeyUse{KeyDesktop::Gnome, "terminal", false}},
      {"a letter upper-case", "<Super>k", {{"x", {"<Super>K"}}}, DesktopKeyUse{KeyDesktop::Gnome, "x", false}},
      {"modifiers in another order",
       "<Control><Alt>k",
       {{"x", {"<Alt><Ctrl>k"}}},
       DesktopKeyUse{KeyDesktop::Gnome, "x", false}},
      {"the second of several keys", "<Alt>space", {{"activate-window-menu", {"<Super>F10", "<Alt>space"}}}, menuUse},
      {"another modifier too", "<Control><Alt>space", {windowMenu}, std::nullopt},
      {"Shift more", "<Alt>space", {{"x", {"<Shift><Alt>space"}}}, std::nullopt},
      {"disabled", "<Alt>space", {{"activate-window-menu", {"disabled"}}}, std::nullopt},
      {"an empty entry", "<Alt>space", {{"activate-window-menu", {""}}}, std::nullopt},
      {"no keys", "<Alt>space", {{"activate-window-menu", {}}}, std::nullopt},
      {"a modifier of no key of ours", "<Alt>space", {{"x", {"<Hyper>space"}}}, std::nullopt},
      {"a broken entry", "<Alt>space", {{"x", {"<Alt"}}, windowMenu}, menuUse},
      {"first setting wins", "<Alt>space", {windowMenu, {"other", {"<Mod1>Space"}}}, menuUse},
      {"a custom shortcut",
       "<Control><Alt>t",
       {{"Terminal", {"<Control><Alt>t"}, true}},
       DesktopKeyUse{KeyDesktop::Gnome, "Terminal", true}},
  };
  for (const auto& [name, ours, lists, expected] : rows) {
    EXPECT_EQ(desktopKeyUse(*readAccelerator(ours), KeyDesktop::Gnome, lists), expected) << name;
  }
}

// The desktop's word for what it does with the key: the common actions in words, the rest by their names.
TEST(DesktopKeysTest, TheDesktopsWordForIt) {
  struct Row {
    const char* label;
    DesktopKeyUse use;
    const char* expected;
  };
  const Row rows[] = {
      {"Alt+Space", {KeyDesktop::Gnome, "activate-window-menu", false}, "Alt+Space opens GNOME's window menu"},
      {"Alt+Space", {KeyDesktop::Xfce, "popup_menu_key", false}, "Alt+Space opens Xfce's window menu"},
      {"Alt+Space", {KeyDesktop::Mate, "activate-window-menu", false}, "Alt+Space opens MATE's window menu"},
      {"Alt+Tab", {KeyDesktop::Cinnamon, "switch-windows", false}, "Alt+Tab switches windows in Cinnamon"},
      {"Super+Space",
       {KeyDesktop::Gnome, "switch-input-source", false},
       "Super+Space switches the keyboard layout in GNOME"},
      {"Alt+F2", {KeyDesktop::Gnome, "panel-run-dialog", false}, "Alt+F2 opens GNOME's command prompt"},
      {"Alt+F7", {KeyDesktop::Gnome, "begin-move", false}, "Alt+F7 is GNOME's shortcut for “begin-move”"},
      // A shortcut the user named "close" is theirs, not the desktop's closing of windows.
      {"Ctrl+Alt+C", {KeyDesktop::Gnome, "close", true}, "Ctrl+Alt+C is GNOME's shortcut for “close”"},
      {"Ctrl+Alt+T", {KeyDesktop::Gnome, "Terminal", true}, "Ctrl+Alt+T is GNOME's shortcut for “Terminal”"},
  };
  for (const auto& [label, use, expected] : rows) EXPECT_EQ(desktopKeyUseText(label, use), expected) << expected;
}

TEST(DesktopKeysTest, CustomShortcutStores) {
  const std::optional<CustomShortcutStore> gnome = customShortcutStore(KeyDesktop::Gnome);
  ASSERT_TRUE(gnome);
  EXPECT_EQ(gnome->ourListEntry, "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tidewick/");
  EXPECT_EQ(customShortcutPath(*gnome, "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/"),
            "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");
  const std::optional<CustomShortcutStore> cinnamon = customShortcutStore(KeyDesktop::Cinnamon);
  ASSERT_TRUE(cinnamon);
  EXPECT_EQ(customShortcutPath(*cinnamon, "custom0"), "/org/cinnamon/desktop/keybindings/custom-keybindings/custom0/");
  EXPECT_EQ(customShortcutPath(*cinnamon, cinnamon->ourListEntry), cinnamon->ourPath);
  EXPECT_EQ(customShortcutStore(KeyDesktop::Mate)->commandKey, "action");
  EXPECT_FALSE(customShortcutStore(KeyDesktop::Other));
}

}  // namespace
}  // namespace tidewick
