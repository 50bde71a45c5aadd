/*
 * Checks how a hot key is matched against the keys a desktop already uses, and how a clash is put
 * into words. keyDesktop picks the desktop, desktopKeyUse searches its settings for a key equal to
 * ours, and desktopKeyUseText makes a sentence of the use it finds. qtKeyAccelerator brings KDE's
 * numeric codes into the same accelerator form, and customShortcutStore tells where a desktop
 * keeps the user's own shortcuts.
 */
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
  // The value is a colon-separated list, as in XDG_CURRENT_DESKTOP, and case does not matter. An
  // unknown entry does not end the search: in "Budgie:GNOME" the second one decides. The Unity row
  // gives Gnome without any GNOME entry, and "::", which holds just empty entries, gives Other.
  const Row rows[] = {
      {"GNOME", KeyDesktop::Gnome}, {"ubuntu:GNOME", KeyDesktop::Gnome}, {"GNOME-Classic:GNOME", KeyDesktop::Gnome},
      {"gnome", KeyDesktop::Gnome}, {"Budgie:GNOME", KeyDesktop::Gnome}, {"X-Cinnamon", KeyDesktop::Cinnamon},
      {"MATE", KeyDesktop::Mate},   {"XFCE", KeyDesktop::Xfce},          {"KDE", KeyDesktop::Kde},
      {"kde", KeyDesktop::Kde},     {"KDE-Plasma:KDE", KeyDesktop::Kde}, {"sway", KeyDesktop::Other},
      {"", KeyDesktop::Other},      {"::", KeyDesktop::Other},           {"Unity:Unity7:ubuntu", KeyDesktop::Gnome},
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
  // The last field tells a user's custom shortcut from a setting of the desktop; desktopKeyUse
  // takes it over from the matching list, as the last row shows.
  const DesktopKeyUse menuUse{KeyDesktop::Gnome, "activate-window-menu", false};
  // Keys are compared by meaning, not as text, so "<Primary><Alt>t" equals "<Control><Alt>t". The
  // modifiers must match exactly: a desktop's "<Alt>space" does not clash with our
  // "<Control><Alt>space". An entry that cannot be read is passed over rather than ending the
  // search, so after "<Alt" the window menu in the next list is still found.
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
    // The result of readAccelerator is dereferenced at once, so a row's own key must be readable;
    // spellings meant to fail belong in its lists.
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
  // The action's name picks the sentence: Xfce's "popup_menu_key" and GNOME's
  // "activate-window-menu" both mean the window menu. A name without a sentence of its own, such
  // as "begin-move", is quoted as it stands.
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
      // KDE's shortcuts go by their friendly names, which say what they do.
      {"Alt+Space",
       {KeyDesktop::Kde, "Activate KRunner", false},
       "Alt+Space is KDE Plasma's shortcut for “Activate KRunner”"},
  };
  for (const auto& [label, use, expected] : rows) EXPECT_EQ(desktopKeyUseText(label, use), expected) << expected;
}

// kglobalaccel's Qt key codes in the accelerators the desktop's other settings are compared in.
TEST(DesktopKeysTest, QtKeyCodes) {
  struct Row {
    const char* name;
    // A Qt key with its modifiers as high bits: 0x02000000 Shift, 0x04000000 Control, 0x08000000
    // Alt, 0x10000000 Meta. 0x01000000 is no modifier but part of the key: 0x0d000007 splits into
    // Control, Alt and 0x01000007, which is Delete. Dropping that bit would turn 0x09000031,
    // Alt+F2, into Alt+1.
    int code;
    std::optional<std::string> expected;
  };
  // Function keys run on from F1 at 0x01000030, so F35 is 0x01000030 + 34 = 0x01000052 and the
  // next code is refused. Letters have upper-case codes and come out lower case: 0x4b gives k,
  // while 0x61 gives nothing. The keypad and group switch bits, 0x20000000 and 0x40000000, refuse
  // the whole code, since dropping them would name a different key.
  const Row rows[] = {
      {"Alt+Space", 0x08000020, "<Alt>space"},
      {"Meta+K", 0x1000004b, "<Super>k"},
      {"Ctrl+Alt+T", 0x0c000054, "<Control><Alt>t"},
      {"all four modifiers", 0x1e000041, "<Shift><Control><Alt><Super>a"},
      {"Shift+Z", 0x0200005a, "<Shift>z"},
      {"a digit", 0x04000031, "<Control>1"},
      {"a key without modifiers", 0x00000051, "q"},
      {"F1", 0x01000030, "F1"},
      {"Alt+F2", 0x09000031, "<Alt>F2"},
      {"F35", 0x01000052, "F35"},
      {"Escape", 0x01000000, "Escape"},
      {"Meta+Tab", 0x11000001, "<Super>Tab"},
      {"Backspace", 0x01000003, "BackSpace"},
      {"Return", 0x01000004, "Return"},
      {"Delete", 0x0d000007, "<Control><Alt>Delete"},
      {"Page Down", 0x01000017, "Page_Down"},
      {"Meta+Left", 0x11000012, "<Super>Left"},
      {"Print", 0x01000009, "Print"},
      {"a comma", 0x1000002c, "<Super>comma"},
      {"a colon, after the digits", 0x0400003a, "<Control>colon"},
      {"an at sign", 0x04000040, "<Control>at"},
      {"a bracket", 0x0400005b, "<Control>bracketleft"},
      {"a backquote", 0x04000060, "<Control>grave"},
      {"a tilde", 0x0400007e, "<Control>asciitilde"},
      {"no key", 0, std::nullopt},
      {"a modifier alone", 0x08000000, std::nullopt},
      {"a keypad key", 0x28000031, std::nullopt},
      {"the group switch", 0x48000020, std::nullopt},
      {"lower case is no Qt key", 0x08000061, std::nullopt},
      {"beyond F35", 0x01000053, std::nullopt},
      {"a key not known here", 0x01000061, std::nullopt},
      {"a negative code", -1, std::nullopt},
  };
  for (const auto& [name, code, expected] : rows) {
    const std::optional<std::string> accelerator = qtKeyAccelerator(code);
    EXPECT_EQ(accelerator, expected) << name;
    // Whatever the rule names, the desktop's keys are compared in: it reads back as the same key.
    if (accelerator) {
      EXPECT_TRUE(sameKey(*accelerator, *accelerator)) << name;
    }
  }
}

TEST(DesktopKeysTest, CustomShortcutStores) {
  const std::optional<CustomShortcutStore> gnome = customShortcutStore(KeyDesktop::Gnome);
  // ASSERT ends the test here if there is no store, because the following lines dereference it.
  ASSERT_TRUE(gnome);
  EXPECT_EQ(gnome->ourListEntry, "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tidewick/");
  // GNOME's list holds whole paths, so an entry is its own path. Cinnamon's holds bare names such
  // as "custom0", to which customShortcutPath adds the directory and the closing slash.
  EXPECT_EQ(customShortcutPath(*gnome, "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/"),
            "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");
  const std::optional<CustomShortcutStore> cinnamon = customShortcutStore(KeyDesktop::Cinnamon);
  ASSERT_TRUE(cinnamon);
  EXPECT_EQ(customShortcutPath(*cinnamon, "custom0"), "/org/cinnamon/desktop/keybindings/custom-keybindings/custom0/");
  // ourListEntry and ourPath describe the same shortcut in two forms; this check fails if one is
  // changed without the other.
  EXPECT_EQ(customShortcutPath(*cinnamon, cinnamon->ourListEntry), cinnamon->ourPath);
  EXPECT_EQ(customShortcutStore(KeyDesktop::Mate)->commandKey, "action");
  // Some desktops have no store, so a caller has to test the result before using it.
  EXPECT_FALSE(customShortcutStore(KeyDesktop::Kde));
  EXPECT_FALSE(customShortcutStore(KeyDesktop::Other));
}

}  // namespace
}  // namespace tidewick
