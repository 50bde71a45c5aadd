// The hot key and the desktop's own keys: texts that name the key only while it works, a key the desktop uses left
// to it, and the desktop's custom shortcut that runs Tidewick where the program cannot listen for keys.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "tray/status_menu.h"

namespace tidewick {
namespace {

const DesktopKeyList kWindowMenu{"activate-window-menu", {"<Alt>space"}, false};
const DesktopKeyList kUsersTerminal{"Terminal", {"<Primary><Alt>t"}, true};

class DesktopKeysTest : public ControllerTest {
 protected:
  void gnome() {
    platform.desktopKeys.keyDesktop = KeyDesktop::Gnome;
    platform.desktopKeys.lists = {kWindowMenu, kUsersTerminal};
  }
  // GNOME on Wayland before 48: no portal, custom shortcuts in its settings.
  void gnomeOnWayland() {
    gnome();
    platform.desktop.display = DisplayKind::Wayland;
    platform.desktop.desktop = "GNOME wayland";
    platform.desktop.hotKeyOutcomeAtOnce = HotKeyOutcome::NoPortal;
    platform.desktopKeys.customShortcuts = true;
  }
  // A launch whose log is kept: what the start asked for and told.
  void start() {
    makeController();
    controller->applicationDidFinishLaunching();
    controller->startBackgroundWork();
  }
  // Opens the chooser and answers it with `key`.
  void choose(const std::optional<std::string>& key) {
    controller->perform(MainMenuAction::ChooseHotKey);
    ASSERT_FALSE(platform.dialogs.hotKeyChoices.empty());
    platform.dialogs.hotKeyChoices.back()(key);
  }
  void expectNamed(const std::string& label, const std::string& name) {
    if (label.empty()) {
      EXPECT_EQ(openEntryTitle(status().menu), "Open Tidewick") << name;
      EXPECT_EQ(status().tooltip, "Tidewick: today's tasks") << name;
    } else {
      EXPECT_EQ(openEntryTitle(status().menu), "Open Tidewick  (" + label + ")") << name;
      EXPECT_EQ(status().tooltip, "Tidewick: today's tasks (" + label + " opens the app)") << name;
    }
  }
};

// The tray's entry and tooltip name the key from the moment it is had until it is lost, whatever the setting says;
// the key that works is kept for --help.
TEST_F(DesktopKeysTest, TextsNameTheKeyOnlyWhileItWorks) {
  platform.desktop.hotKeyOutcomeAtOnce.reset();
  launch();
  expectNamed("", "asked for, no answer yet");
  platform.desktop.hotKeyOutcome(HotKeyOutcome::Had);
  expectNamed("Alt+Space", "had");
  EXPECT_EQ(platform.hotKeySettings.bound, "<Alt>space");

  platform.hotKeySettings.change("<Super>k");
  expectNamed("", "another key asked for");
  EXPECT_EQ(platform.hotKeySettings.bound, std::nullopt);
  platform.desktop.hotKeyOutcome(HotKeyOutcome::Taken);
  expectNamed("", "taken");
  EXPECT_EQ(platform.hotKeySettings.bound, std::nullopt);

  platform.hotKeySettings.change("<Control><Alt>k");
  platform.desktop.hotKeyOutcome(HotKeyOutcome::NotBound);
  expectNamed("", "the portal bound nothing");
  platform.hotKeySettings.change("<Super>j");
  platform.desktop.hotKeyOutcome(HotKeyOutcome::Had);
  expectNamed("Super+J", "bound by the portal");
  EXPECT_EQ(platform.hotKeySettings.bound, "<Super>j");

  platform.hotKeySettings.change("");
  expectNamed("", "no hot key");
  EXPECT_EQ(platform.hotKeySettings.bound, std::nullopt);
}

// On X11 a key the desktop binds is not grabbed: the user is told once what the desktop does with it, the texts
// name no key, and the chooser refuses such keys in the desktop's words; a free key is grabbed as ever.
TEST_F(DesktopKeysTest, AKeyTheDesktopUsesIsLeftToIt) {
  gnome();
  platform.desktop.desktop = "GNOME x11";
  start();
  EXPECT_EQ(countInLog("hotkey.register"), 0u);
  EXPECT_EQ(countInLog("desktop.notify Alt+Space is taken | Alt+Space opens GNOME's window menu, so Tidewick leaves "
                       "the key to the desktop. Choose another key for Tidewick. [Choose a Key… -> choose-hot-key]"),
            1u);
  expectNamed("", "left to the desktop");

  controller->perform(MainMenuAction::ChooseHotKey);
  EXPECT_EQ(platform.dialogs.hotKeyWay, "Tidewick listens for it while it runs.");
  ASSERT_TRUE(platform.dialogs.hotKeyRefusal);
  EXPECT_EQ(platform.dialogs.hotKeyRefusal("<Mod1>Space"), "Alt+Space opens GNOME's window menu");
  EXPECT_EQ(platform.dialogs.hotKeyRefusal("<Control><Alt>t"), "Ctrl+Alt+T is GNOME's shortcut for “Terminal”");
  EXPECT_EQ(platform.dialogs.hotKeyRefusal("<Super>k"), std::nullopt);
  platform.dialogs.hotKeyChoices.back()(std::string("<Super>k"));
  EXPECT_EQ(platform.desktop.hotKeyAccelerator, "<Super>k");
  expectNamed("Super+K", "a free key is grabbed");
  EXPECT_EQ(countPrefixInLog("desktopkeys."), 0u);  // an X11 desktop's settings are only read
}

// Where a portal answers for the desktop, the portal is asked even for a key the desktop's settings name, and the
// chooser refuses nothing: the desktop has the last word there.
TEST_F(DesktopKeysTest, APortalIsAskedWhateverTheSettingsSay) {
  gnome();
  platform.desktop.display = DisplayKind::Wayland;
  start();
  EXPECT_EQ(countInLog("hotkey.register"), 1u);
  expectNamed("Alt+Space", "bound by the portal");
  controller->perform(MainMenuAction::ChooseHotKey);
  EXPECT_EQ(platform.dialogs.hotKeyRefusal("<Alt>space"), std::nullopt);
}

// GNOME on Wayland without the portal: the notice offers the desktop's own shortcut; a key chosen becomes it, is
// changed with the next choice and removed with none; meanwhile the key is named and never told about again.
TEST_F(DesktopKeysTest, AKeyChosenBecomesTheDesktopsShortcut) {
  gnomeOnWayland();
  start();
  EXPECT_EQ(countPrefixInLog("desktop.notify Alt+Space cannot show Tidewick here | This desktop does not let "
                             "programs have a key of their own, but it can run Tidewick with a shortcut of its own"),
            1u);
  EXPECT_EQ(countPrefixInLog("desktopkeys.write"), 0u);  // nothing written without the user's word
  expectNamed("", "no portal, no shortcut");

  controller->perform(MainMenuAction::ChooseHotKey);
  EXPECT_EQ(platform.dialogs.hotKeyWay,
            "Your desktop runs Tidewick with it: the key becomes a shortcut in GNOME's keyboard settings.");
  EXPECT_EQ(platform.dialogs.hotKeyRefusal("<Alt>space"), "Alt+Space opens GNOME's window menu");
  platform.log.clear();
  platform.dialogs.hotKeyChoices.back()(std::string("<Super>k"));
  EXPECT_EQ(platform.desktopKeys.ours, "<Super>k");
  EXPECT_EQ(platform.hotKeySettings.value, "<Super>k");
  // The desktop runs Tidewick with the key: the portal is not asked again, and nothing is told.
  EXPECT_EQ(countInLog("hotkey.register"), 0u);
  EXPECT_EQ(countPrefixInLog("desktop.notify"), 0u);
  expectNamed("Super+K", "the desktop's shortcut");
  EXPECT_EQ(platform.hotKeySettings.told, std::nullopt);

  choose(std::string("<Control><Alt>j"));
  EXPECT_EQ(platform.desktopKeys.ours, "<Control><Alt>j");
  expectNamed("Ctrl+Alt+J", "changed");

  // A change from outside (gsettings) follows into the shortcut once it is there.
  platform.hotKeySettings.change("<Super>m");
  EXPECT_EQ(platform.desktopKeys.ours, "<Super>m");

  platform.log.clear();
  choose(std::string(""));
  EXPECT_EQ(countInLog("desktopkeys.remove"), 1u);
  EXPECT_EQ(platform.desktopKeys.ours, std::nullopt);
  expectNamed("", "none");

  // Without the shortcut, a change of the setting writes none: only the chooser asks for one.
  platform.hotKeySettings.change("<Super>k");
  EXPECT_EQ(platform.desktopKeys.ours, std::nullopt);
}

// The next start finds the shortcut in place: quiet, and the key named; turning the hot key off removes it.
TEST_F(DesktopKeysTest, TheShortcutInPlaceAtStart) {
  gnomeOnWayland();
  platform.desktopKeys.ours = "<Super>k";
  platform.hotKeySettings.value = "<Super>k";
  platform.hotKeySettings.told = HotKeyNotice{"<Super>k", "GNOME wayland"};
  start();
  EXPECT_EQ(countInLog("hotkey.register"), 0u);
  EXPECT_EQ(countPrefixInLog("desktop.notify"), 0u);
  expectNamed("Super+K", "in place");
  EXPECT_EQ(platform.hotKeySettings.told, std::nullopt);
  // The portal was never asked this time; the chooser knows the way all the same.
  controller->perform(MainMenuAction::ChooseHotKey);
  EXPECT_EQ(platform.dialogs.hotKeyWay,
            "Your desktop runs Tidewick with it: the key becomes a shortcut in GNOME's keyboard settings.");
  EXPECT_EQ(platform.dialogs.hotKeyRefusal("<Alt>space"), "Alt+Space opens GNOME's window menu");
  platform.dialogs.hotKeyChoices.back()(std::string("<Control><Alt>j"));
  EXPECT_EQ(platform.desktopKeys.ours, "<Control><Alt>j");
  expectNamed("Ctrl+Alt+J", "changed");
  platform.hotKeySettings.change("");
  EXPECT_EQ(platform.desktopKeys.ours, std::nullopt);
}

// The default key chosen on purpose: the setting does not change, and the shortcut is taken up all the same. A
// shortcut that cannot be written leaves the notice's way open.
TEST_F(DesktopKeysTest, ChoosingTheKeyAlreadySetSetsItUp) {
  gnomeOnWayland();
  platform.desktopKeys.lists = {};
  launch();
  choose(std::string("<Alt>space"));
  EXPECT_EQ(platform.desktopKeys.ours, "<Alt>space");
  expectNamed("Alt+Space", "set up");

  platform.desktopKeys.writable = false;
  choose(std::string("<Super>k"));
  EXPECT_EQ(platform.desktopKeys.ours, "<Alt>space");
  expectNamed("", "not written");
}

// Sway: neither a portal nor custom shortcuts; the chooser says how to bind the command there.
TEST_F(DesktopKeysTest, SwayIsToldHowToBindIt) {
  platform.desktop.display = DisplayKind::Wayland;
  platform.desktop.desktop = "sway wayland";
  platform.desktop.hotKeyOutcomeAtOnce = HotKeyOutcome::NoPortal;
  launch();
  controller->perform(MainMenuAction::ChooseHotKey);
  EXPECT_NE(platform.dialogs.hotKeyWay.find("bindsym Mod1+space exec tidewick --toggle"), std::string::npos)
      << platform.dialogs.hotKeyWay;
  platform.dialogs.hotKeyChoices.back()(std::string("<Super>k"));
  EXPECT_EQ(countPrefixInLog("desktopkeys.write"), 0u);
}

}  // namespace
}  // namespace tidewick
