// The hot key setting followed, the user told once when the key cannot be had, the chooser, and a start at login.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "tray/status_menu.h"

namespace tidewick {
namespace {

// A change of the setting while the program runs lets the old key go, asks for the new one at once, and the tray's
// texts name it; the empty setting asks for no key and the texts name none.
TEST_F(ControllerTest, TheSettingIsFollowedWhileRunning) {
  launch();
  ASSERT_EQ(platform.desktop.hotKeyAccelerator, "<Alt>space");
  EXPECT_EQ(openEntryTitle(status().menu), "Open Tidewick  (Alt+Space)");

  struct Row {
    const char* name;
    const char* setting;
    std::optional<std::string> held;
    const char* openTitle;
    const char* tooltip;
  };
  const Row rows[] = {
      {"another key", "<Control><Alt>space", "<Control><Alt>space", "Open Tidewick  (Ctrl+Alt+Space)",
       "Tidewick: today's tasks (Ctrl+Alt+Space opens the app)"},
      {"the same key spelt otherwise", "<Alt><Ctrl>space", "<Control><Alt>space", "Open Tidewick  (Ctrl+Alt+Space)",
       "Tidewick: today's tasks (Ctrl+Alt+Space opens the app)"},
      {"no hot key", "", std::nullopt, "Open Tidewick", "Tidewick: today's tasks"},
      {"a key again", "<Super>k", "<Super>k", "Open Tidewick  (Super+K)",
       "Tidewick: today's tasks (Super+K opens the app)"},
      {"a bare key: the default", "k", "<Alt>space", "Open Tidewick  (Alt+Space)",
       "Tidewick: today's tasks (Alt+Space opens the app)"},
  };
  for (const auto& [name, setting, held, openTitle, tooltip] : rows) {
    platform.log.clear();
    platform.hotKeySettings.change(setting);
    EXPECT_EQ(platform.desktop.hotKeyAccelerator, held) << name;
    EXPECT_EQ(openEntryTitle(status().menu), openTitle) << name;
    EXPECT_EQ(status().tooltip, tooltip) << name;
  }
  // A key asked for again only when it changed: "<Alt><Ctrl>space" after "<Control><Alt>space" asked for nothing.
  platform.log.clear();
  platform.hotKeySettings.change("<Mod1>space");
  EXPECT_EQ(countInLog("hotkey.register"), 0u);
  // The new key works.
  ASSERT_TRUE(platform.desktop.hotKeyPressed);
  platform.desktop.hotKeyPressed({7, ""});
  platform.mainQueue.runPending();
  EXPECT_EQ(countInLog("window.hideApplication"), 1u);
}

TEST_F(ControllerTest, NoHotKeyAtStartAsksForNone) {
  platform.hotKeySettings.value = "";
  launch();
  EXPECT_EQ(platform.desktop.hotKeyAccelerator, std::nullopt);
  EXPECT_EQ(openEntryTitle(status().menu), "Open Tidewick");
  EXPECT_EQ(status().tooltip, "Tidewick: today's tasks");
}

// A key that cannot be had is told once, through one notification whose button opens the chooser; what was told
// is kept, so the next start with the same key and desktop says nothing; a key had forgets it.
TEST_F(ControllerTest, AKeyThatCannotBeHadIsToldOnce) {
  platform.desktop.hotKeyOutcomeAtOnce.reset();
  launch();
  ASSERT_TRUE(platform.desktop.hotKeyOutcome);
  platform.desktop.hotKeyOutcome(HotKeyOutcome::Taken);
  const std::string notice =
      "desktop.notify Alt+Space is taken | Another program uses Alt+Space, so it cannot show and hide Tidewick. "
      "Choose another key, or bind the command \"tidewick --toggle\" to a key in your desktop's keyboard settings. "
      "[Choose a Key… -> choose-hot-key]";
  EXPECT_EQ(platform.log, fake::Log{notice});
  EXPECT_EQ(platform.hotKeySettings.told, (HotKeyNotice{"<Alt>space", "openbox x11"}));

  // The next start, same key, same desktop: quiet.
  controller.reset();
  platform.log.clear();
  launch();
  platform.desktop.hotKeyOutcome(HotKeyOutcome::Taken);
  EXPECT_EQ(countPrefixInLog("desktop.notify"), 0u);

  // An outcome about a key given up since is not told: the user has chosen another already.
  auto stale = platform.desktop.hotKeyOutcome;
  platform.hotKeySettings.change("<Control><Alt>space");
  stale(HotKeyOutcome::Taken);
  EXPECT_EQ(countPrefixInLog("desktop.notify"), 0u);
  // The new key is had: what was told is forgotten, so Alt+Space taken again is told again.
  platform.desktop.hotKeyOutcome(HotKeyOutcome::Had);
  EXPECT_EQ(platform.hotKeySettings.told, std::nullopt);
  platform.hotKeySettings.change("<Alt>space");
  platform.desktop.hotKeyOutcome(HotKeyOutcome::Taken);
  EXPECT_EQ(countInLog(notice), 1u);
}

// The notice names the key chosen, and a desktop without the portal gets its own words.
TEST_F(ControllerTest, TheNoticeNamesTheChosenKey) {
  platform.hotKeySettings.value = "<Super>k";
  platform.desktop.hotKeyOutcomeAtOnce = HotKeyOutcome::NoPortal;
  platform.desktop.desktop = "sway wayland";
  makeController();
  controller->applicationDidFinishLaunching();
  controller->startBackgroundWork();
  EXPECT_EQ(countPrefixInLog("desktop.notify Super+K cannot show Tidewick here | This desktop does not let"), 1u);
  EXPECT_EQ(platform.hotKeySettings.told, (HotKeyNotice{"<Super>k", "sway wayland"}));
}

// "Keyboard Shortcut…" opens the chooser on the current key; a key chosen becomes the setting, which is then
// followed as any change; cancelling changes nothing. Where the desktop decides the key, its own dialog opens.
TEST_F(ControllerTest, KeyboardShortcutOpensTheChooser) {
  launch();
  controller->perform(MainMenuAction::ChooseHotKey);
  EXPECT_EQ(platform.log, fake::Log{"dialog.hotkey <Alt>space"});
  ASSERT_EQ(platform.dialogs.hotKeyChoices.size(), 1u);
  platform.dialogs.hotKeyChoices[0](std::string("<Super>k"));
  EXPECT_EQ(platform.hotKeySettings.value, "<Super>k");
  EXPECT_EQ(platform.desktop.hotKeyAccelerator, "<Super>k");

  platform.log.clear();
  controller->perform(MainMenuAction::ChooseHotKey);
  platform.dialogs.hotKeyChoices[1](std::nullopt);
  EXPECT_EQ(platform.log, fake::Log{"dialog.hotkey <Super>k"});

  controller->perform(MainMenuAction::ChooseHotKey);
  platform.dialogs.hotKeyChoices[2](std::string(""));
  EXPECT_EQ(platform.desktop.hotKeyAccelerator, std::nullopt);

  // No key held: the chooser again, on no key.
  platform.log.clear();
  controller->perform(MainMenuAction::ChooseHotKey);
  EXPECT_EQ(platform.log, fake::Log{"dialog.hotkey "});
}

// Asked for with the window hidden (the notice's button), the chooser comes over the window brought forward.
TEST_F(ControllerTest, KeyboardShortcutWithTheWindowHiddenShowsItFirst) {
  launch();
  window().hide();
  platform.log.clear();
  controller->perform(MainMenuAction::ChooseHotKey);
  EXPECT_EQ(platform.log, (fake::Log{"window.present 0", "dialog.hotkey <Alt>space"}));
}

TEST_F(ControllerTest, WhereTheDesktopDecidesItsDialogOpens) {
  platform.desktop.hotKeyConfigurable = true;
  launch();
  controller->perform(MainMenuAction::ChooseHotKey);
  EXPECT_EQ(platform.log, fake::Log{"hotkey.configure"});
  EXPECT_TRUE(platform.dialogs.hotKeyChoices.empty());
}

// A start at login does all a launch does but show the window; the first activation shows it, without loading the
// page again.
TEST_F(ControllerTest, AHiddenStartShowsTheWindowAtTheFirstActivation) {
  makeController();
  controller->startHidden();
  controller->applicationActivated();
  const fake::Log firstPage = {"menu.install", "web.create", std::string("web.load ") + kHome, "window.create"};
  EXPECT_EQ(platform.log, firstPage);
  controller->didFinishNavigation();
  EXPECT_TRUE(controller->backgroundWorkStarted());
  EXPECT_EQ(countInLog("hotkey.register"), 1u);
  EXPECT_EQ(countInLog("web.cookies"), 1u) << "the first refresh";
  EXPECT_EQ(countPrefixInLog("window.present"), 0u);

  platform.log.clear();
  controller->applicationActivated();
  EXPECT_EQ(platform.log, fake::Log{"window.present 0"});
}

TEST_F(ControllerTest, AHiddenStartShowsTheWindowAtTheFirstHotKeyPress) {
  makeController();
  controller->startHidden();
  controller->applicationActivated();
  controller->didFinishNavigation();
  platform.log.clear();
  ASSERT_TRUE(platform.desktop.hotKeyPressed);
  platform.desktop.hotKeyPressed({42, ""});
  platform.mainQueue.runPending();
  EXPECT_EQ(platform.log, fake::Log{"window.present 42"});
}

}  // namespace
}  // namespace tidewick
