/*
 * Takes accelerator texts such as "<Alt>space" through readAccelerator and checks what is then
 * made of the resulting KeyCombination: the effective hot key, a label for people and a trigger
 * for the portal. The label and trigger tests build their input with readAccelerator, so a parsing
 * fault shows up in them as well. The chooser test runs the other way, from a pressed combination
 * to a step and an accelerator text. The tests share no state, and their loops print the row's
 * name on failure.
 */
#include "shell/hot_key_setting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tidewick {
namespace {

// The flags go in by position, in the order shift, control, alt, super, so keys(false, true, true,
// false, "space") is Ctrl+Alt+Space. Two swapped flags would still compile and quietly test
// another key.
KeyCombination keys(bool shift, bool control, bool alt, bool super, const char* key) {
  return KeyCombination{shift, control, alt, super, key};
}

// GTK's syntax as people and GTK write it; anything the grab could not read is nothing.
TEST(ReadAcceleratorTest, ReadsGtksSyntax) {
  struct Row {
    const char* name;
    const char* accelerator;
    std::optional<KeyCombination> expected;
  };
  // A bare key reads as a combination with four false flags; whether it may serve as a global key
  // is left to effectiveHotKey. Case is folded for a single letter, so "<Super>K" gives "k", while
  // names such as Page_Up and F1 keep theirs.
  const Row rows[] = {
      {"the default", "<Alt>space", keys(false, false, true, false, "space")},
      {"two modifiers", "<Control><Alt>space", keys(false, true, true, false, "space")},
      {"Ctrl and Primary are Control", "<Ctrl><Primary>k", keys(false, true, false, false, "k")},
      {"Mod1 is Alt, Mod4 is Super", "<Mod1><Mod4>F1", keys(false, false, true, true, "F1")},
      {"modifier names in any case", "<SHIFT><super>Page_Up", keys(true, false, false, true, "Page_Up")},
      {"a capital letter is its key", "<Super>K", keys(false, false, false, true, "k")},
      {"a bare key reads", "space", keys(false, false, false, false, "space")},
      {"empty: no key", "", std::nullopt},
      {"modifiers without a key", "<Alt>", std::nullopt},
      {"an unknown modifier", "<Hyper>space", std::nullopt},
      {"an unclosed modifier", "<Alt space", std::nullopt},
      {"a space in the key", "<Alt>page up", std::nullopt},
      {"a modifier after the key", "space<Alt>", std::nullopt},
  };
  for (const auto& [name, accelerator, expected] : rows) {
    // Two optionals are compared, so a row that unexpectedly reads as nothing fails under its own
    // name and the loop goes on.
    EXPECT_EQ(readAccelerator(accelerator), expected) << name;
  }
}

// The setting's value as the hot key: "" is none; what cannot be a global key falls back to the default, as a
// missing setting does.
TEST(EffectiveHotKeyTest, NoneForEmptyTheDefaultForWhatCannotBeUsed) {
  const KeyCombination altSpace = keys(false, false, true, false, "space");
  struct Row {
    const char* name;
    const char* setting;
    std::optional<KeyCombination> expected;
  };
  // The result of readAccelerator alone cannot decide here: "" reads as nothing and must stay
  // nothing, while the unreadable "<Alt>space!" must become Alt+Space. Shift does not count as a
  // modifier that makes a key usable, so "<Shift>a" falls back where "<Super>k" is kept.
  const Row rows[] = {
      {"the default", "<Alt>space", altSpace},
      {"a chosen key", "<Control><Alt>space", keys(false, true, true, false, "space")},
      {"Super alone is enough", "<Super>k", keys(false, false, false, true, "k")},
      {"empty: no hot key", "", std::nullopt},
      {"unreadable: the default", "<Alt>space!", altSpace},
      {"a bare key: the default", "space", altSpace},
      {"Shift alone: the default", "<Shift>a", altSpace},
  };
  for (const auto& [name, setting, expected] : rows) {
    EXPECT_EQ(effectiveHotKey(setting), expected) << name;
  }
}

// The one rule for naming the key in texts: modifiers in GTK's order, the key as printed on it.
TEST(HotKeyLabelTest, NamesTheKeyInTheDesktopsWords) {
  struct Row {
    const char* name;
    const char* accelerator;
    const char* label;
  };
  // A combination holds flags and no order, so the label's order is fixed by hotKeyLabel. In
  // "Ctrl++" the first plus joins and the second is the key, so a label cannot be split at its
  // plus signs.
  const Row rows[] = {
      {"the default", "<Alt>space", "Alt+Space"},
      {"Ctrl and Alt", "<Control><Alt>space", "Ctrl+Alt+Space"},
      {"a letter is upper-case", "<Super>k", "Super+K"},
      {"GTK's order whatever the setting's", "<Super><Alt><Control><Shift>x", "Shift+Ctrl+Alt+Super+X"},
      {"a digit", "<Alt>1", "Alt+1"},
      {"a function key", "<Control>F12", "Ctrl+F12"},
      {"a name of two words", "<Super>Page_Down", "Super+Page Down"},
      {"a lower-case name gets its capital", "<Alt>escape", "Alt+Escape"},
      {"punctuation as printed", "<Control>plus", "Ctrl++"},
      {"a bracket", "<Alt>bracketleft", "Alt+["},
      {"the backslash by name", "<Control>backslash", "Ctrl+Backslash"},
  };
  for (const auto& [name, accelerator, label] : rows) {
    // The parse result goes in unchecked because hotKeyLabel takes an optional; a row that failed
    // to parse would give "" and miss its label.
    EXPECT_EQ(hotKeyLabel(readAccelerator(accelerator)), label) << name;
  }
  EXPECT_EQ(hotKeyLabel(std::nullopt), "") << "no hot key";
}

// The portal takes its own syntax: upper-case modifiers (Super is LOGO), the keysym's name as it is.
TEST(PortalTriggerTest, WritesTheShortcutSyntax) {
  struct Row {
    const char* name;
    const char* accelerator;
    const char* trigger;
  };
  // The order here is CTRL, ALT, SHIFT, LOGO, not the label's Shift, Ctrl, Alt, Super, so the two
  // cannot share one list. The key is not made pretty either: "k" stays lower-case and Page_Up
  // keeps its underscore.
  const Row rows[] = {
      {"the default", "<Alt>space", "ALT+space"},
      {"Ctrl and Alt", "<Alt><Control>space", "CTRL+ALT+space"},
      {"Super is the logo key", "<Super>k", "LOGO+k"},
      {"every modifier", "<Shift><Super><Control><Alt>F1", "CTRL+ALT+SHIFT+LOGO+F1"},
      {"a name of two words", "<Control>Page_Up", "CTRL+Page_Up"},
  };
  for (const auto& [name, accelerator, trigger] : rows) {
    const std::optional<KeyCombination> combination = readAccelerator(accelerator);
    // portalTrigger takes a combination and not an optional, so the test must stop here before an
    // empty one is dereferenced.
    ASSERT_TRUE(combination) << name;
    EXPECT_EQ(portalTrigger(*combination), trigger) << name;
  }
}

// The chooser takes the next combination: Escape and Backspace alone cancel and clear, Tab moves on, a modifier
// alone waits for the key, and a key without Ctrl, Alt or Super is refused.
TEST(ChooserAnswerTest, TakesTheNextUsableCombination) {
  struct Row {
    const char* name;
    KeyCombination pressed;
    ChooserAnswer expected;
  };
  // The flags cannot say whether a modifier was pressed alone: Alt_L comes with alt set, Super_L
  // with super clear, and both must wait, so the key's name decides. Escape and BackSpace are
  // special only without modifiers: Alt+Escape is accepted, Shift+BackSpace refused. Shift+Tab
  // arrives under the name ISO_Left_Tab, so both names have to move the focus.
  const Row rows[] = {
      {"Ctrl+Alt+Space", keys(false, true, true, false, "space"), {ChooserStep::Accept, "<Control><Alt>space"}},
      {"Super+K", keys(false, false, false, true, "k"), {ChooserStep::Accept, "<Super>k"}},
      {"Shift with Ctrl", keys(true, true, false, false, "F5"), {ChooserStep::Accept, "<Shift><Control>F5"}},
      {"Escape alone cancels", keys(false, false, false, false, "Escape"), {ChooserStep::Cancel, ""}},
      {"Backspace alone clears", keys(false, false, false, false, "BackSpace"), {ChooserStep::Clear, ""}},
      {"Alt+Escape is a combination", keys(false, false, true, false, "Escape"), {ChooserStep::Accept, "<Alt>Escape"}},
      {"Shift+Backspace is refused", keys(true, false, false, false, "BackSpace"), {ChooserStep::Refuse, ""}},
      {"a letter alone is refused", keys(false, false, false, false, "k"), {ChooserStep::Refuse, ""}},
      {"Shift and a letter are refused", keys(true, false, false, false, "K"), {ChooserStep::Refuse, ""}},
      {"Tab moves the focus", keys(false, false, false, false, "Tab"), {ChooserStep::MoveFocus, ""}},
      {"Shift+Tab moves it back", keys(true, false, false, false, "ISO_Left_Tab"), {ChooserStep::MoveFocus, ""}},
      {"Ctrl+Tab is a combination", keys(false, true, false, false, "Tab"), {ChooserStep::Accept, "<Control>Tab"}},
      {"Alt pressed alone waits", keys(false, false, true, false, "Alt_L"), {ChooserStep::Wait, ""}},
      {"Ctrl held, Shift pressed waits", keys(false, true, false, false, "Shift_R"), {ChooserStep::Wait, ""}},
      {"Super pressed alone waits", keys(false, false, false, false, "Super_L"), {ChooserStep::Wait, ""}},
      {"AltGr waits", keys(false, false, false, false, "ISO_Level3_Shift"), {ChooserStep::Wait, ""}},
      {"no key name waits", keys(false, true, false, false, ""), {ChooserStep::Wait, ""}},
  };
  for (const auto& [name, pressed, expected] : rows) {
    // Step and text are compared together, so a step other than Accept must also leave the text
    // empty.
    EXPECT_EQ(chooserAnswer(pressed), expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
