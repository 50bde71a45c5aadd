#include "shell/hot_key_notice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tidewick {
namespace {

// Told once per key and desktop; a key had, or no key at all, forgets; a new key or another desktop is told anew.
TEST(HotKeyNoticeTest, TellsOncePerKeyAndDesktop) {
  using enum HotKeyOutcome;
  const HotKeyNotice altOnX11{"<Alt>space", "openbox x11"};
  struct Row {
    const char* name;
    std::optional<HotKeyNotice> told;
    const char* accelerator;
    const char* desktop;
    HotKeyOutcome outcome;
    NoticeDecision expected;
  };
  const Row rows[] = {
      {"taken, never told: tell", std::nullopt, "<Alt>space", "openbox x11", Taken, {true, altOnX11}},
      {"taken, told before: quiet", altOnX11, "<Alt>space", "openbox x11", Taken, {false, altOnX11}},
      {"taken, another key was told: tell",
       HotKeyNotice{"<Super>k", "openbox x11"},
       "<Alt>space",
       "openbox x11",
       Taken,
       {true, altOnX11}},
      {"taken on another desktop: tell",
       HotKeyNotice{"<Alt>space", "GNOME wayland"},
       "<Alt>space",
       "openbox x11",
       Taken,
       {true, altOnX11}},
      {"told for the same key, another reason: quiet",
       altOnX11,
       "<Alt>space",
       "openbox x11",
       NotBound,
       {false, altOnX11}},
      {"no portal on Wayland: tell",
       std::nullopt,
       "<Alt>space",
       "sway wayland",
       NoPortal,
       {true, HotKeyNotice{"<Alt>space", "sway wayland"}}},
      {"the portal bound nothing: tell",
       std::nullopt,
       "<Alt>space",
       "KDE wayland",
       NotBound,
       {true, HotKeyNotice{"<Alt>space", "KDE wayland"}}},
      {"had: forgets what was told", altOnX11, "<Alt>space", "openbox x11", Had, {false, std::nullopt}},
      {"had, nothing told: nothing kept", std::nullopt, "<Super>k", "openbox x11", Had, {false, std::nullopt}},
      {"no hot key: forgets what was told", altOnX11, "", "openbox x11", Taken, {false, std::nullopt}},
  };
  for (const auto& [name, told, accelerator, desktop, outcome, expected] : rows) {
    EXPECT_EQ(decideHotKeyNotice(told, accelerator, desktop, outcome), expected) << name;
  }
}

// The rule over a run of starts and changes, each step kept for the next as the program keeps it.
TEST(HotKeyNoticeTest, SaysItAgainOnlyAfterAChangeOrAKeyHad) {
  using enum HotKeyOutcome;
  struct Step {
    const char* accelerator;
    HotKeyOutcome outcome;
    bool tells;
  };
  const std::vector<Step> steps = {
      {"<Alt>space", Taken, true},          // first start: the window manager holds it
      {"<Alt>space", Taken, false},         // second start
      {"<Control><Alt>space", Had, false},  // the user chose another key
      {"<Alt>space", Taken, true},          // and went back to the taken one: said again
      {"<Alt>space", Taken, false},         // restart
      {"<Alt>space", Had, false},           // the other program let it go
      {"<Alt>space", Taken, true},          // and took it again
      {"<Super>k", Taken, true},            // another key, also taken
      {"<Alt>space", Taken, true},          // the first key again: it changed in between
  };
  std::optional<HotKeyNotice> told;
  int number = 0;
  for (const auto& [accelerator, outcome, tells] : steps) {
    ++number;
    const NoticeDecision decision = decideHotKeyNotice(told, accelerator, "openbox x11", outcome);
    EXPECT_EQ(decision.tell, tells) << "step " << number << ": " << accelerator;
    told = decision.keep;
  }
}

// Each notice names the key, says what is wrong and what to do: choose another key (not on a desktop without the
// portal, where no key can be had) or bind "tidewick --toggle" in the desktop's own settings.
TEST(HotKeyNoticeTextTest, NamesTheKeyAndWhatToDo) {
  using enum HotKeyOutcome;
  const std::string bind = "bind the command \"tidewick --toggle\" to a key in your desktop's keyboard settings.";
  const std::string bindFirst = "Bind the command \"tidewick --toggle\" to a key in your desktop's keyboard settings.";
  struct Row {
    const char* name;
    const char* label;
    HotKeyOutcome outcome;
    HotKeyNoticeText expected;
  };
  const Row rows[] = {
      {"taken on X11",
       "Alt+Space",
       Taken,
       {"Alt+Space is taken",
        "Another program uses Alt+Space, so it cannot show and hide Tidewick. Choose another key, or " + bind}},
      {"no portal",
       "Ctrl+Alt+Space",
       NoPortal,
       {"Ctrl+Alt+Space cannot show Tidewick here",
        "This desktop does not let programs have a key of their own (it offers no global shortcuts portal). " +
            bindFirst}},
      {"the portal bound nothing",
       "Super+K",
       NotBound,
       {"Super+K was not given to Tidewick",
        "The desktop did not bind Super+K for Tidewick. Choose another key, or " + bind}},
  };
  for (const auto& [name, label, outcome, expected] : rows) {
    EXPECT_EQ(hotKeyNoticeText(label, outcome), expected) << name;
  }
  EXPECT_EQ(hotKeyNoticeLine({"Alt+Space is taken", "Another program uses it."}),
            "tidewick: Alt+Space is taken. Another program uses it.");
}

// Where more is known, the notice says it: the desktop's own use of the key, and the shortcut it can run Tidewick
// with; otherwise it is the plain notice.
TEST(HotKeyNoticeTest, WordsWhereTheDesktopIsKnown) {
  using enum HotKeyOutcome;
  const DesktopKeyUse windowMenu{KeyDesktop::Gnome, "activate-window-menu", false};
  struct Row {
    const char* name;
    HotKeyOutcome outcome;
    std::optional<DesktopKeyUse> use;
    HotKeyWay way;
    std::string expectedBody;
  };
  const Row rows[] = {
      {"taken by the desktop", Taken, windowMenu, HotKeyWay::Listens,
       "Alt+Space opens GNOME's window menu, so Tidewick leaves the key to the desktop. Choose another key for "
       "Tidewick."},
      {"taken by another program", Taken, std::nullopt, HotKeyWay::Listens, hotKeyNoticeText("Alt+Space", Taken).body},
      {"no portal, the desktop can run Tidewick", NoPortal, std::nullopt, HotKeyWay::DesktopShortcut,
       "This desktop does not let programs have a key of their own, but it can run Tidewick with a shortcut of its "
       "own: choose a key, and Tidewick sets it up in the desktop's keyboard settings."},
      {"no portal, nothing to set up", NoPortal, std::nullopt, HotKeyWay::BindYourself,
       hotKeyNoticeText("Alt+Space", NoPortal).body},
  };
  for (const auto& [name, outcome, use, way, expectedBody] : rows) {
    const HotKeyNoticeText text = hotKeyNoticeText("Alt+Space", outcome, use, way);
    EXPECT_EQ(text.title, hotKeyNoticeText("Alt+Space", outcome).title) << name;
    EXPECT_EQ(text.body, expectedBody) << name;
  }
}

}  // namespace
}  // namespace tidewick
