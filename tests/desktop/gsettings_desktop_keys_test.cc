// The desktop's keys read from GNOME's installed schemas, and Tidewick's custom shortcut written beside the user's,
// on GLib's memory backend.
#include "desktop/gsettings_desktop_keys.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "handles/glib_handle.h"

namespace tidewick {
namespace {

constexpr char kMediaKeys[] = "org.gnome.settings-daemon.plugins.media-keys";
constexpr char kEntry[] = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr char kUsers[] = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";
constexpr char kOurs[] = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tidewick/";

bool installed(const char* id) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  const Handle<GSettingsSchema, g_settings_schema_unref> schema{
      source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr};
  return schema != nullptr;
}

ObjectPtr<GSettings> entryAt(const char* path) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  const Handle<GSettingsSchema, g_settings_schema_unref> schema{g_settings_schema_source_lookup(source, kEntry, TRUE)};
  return ObjectPtr<GSettings>{g_settings_new_full(schema.get(), nullptr, path)};
}

std::vector<std::string> customList() {
  const ObjectPtr<GSettings> settings{g_settings_new(kMediaKeys)};
  const StrvPtr values{g_settings_get_strv(settings.get(), "custom-keybindings")};
  std::vector<std::string> result;
  for (char** value = values.get(); *value; ++value) result.emplace_back(*value);
  return result;
}

class GSettingsDesktopKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Before GSettings is first used in this process: the settings live in memory, and die with it.
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    if (!installed("org.gnome.desktop.wm.keybindings") || !installed(kMediaKeys) || !installed(kEntry)) {
      GTEST_SKIP() << "GNOME's schemas are not installed (gsettings-desktop-schemas, gnome-settings-daemon-common)";
    }
    const ObjectPtr<GSettings> list{g_settings_new(kMediaKeys)};
    const char* const paths[] = {kUsers, "no-slashes", nullptr};
    g_settings_set_strv(list.get(), "custom-keybindings", paths);
    const ObjectPtr<GSettings> users = entryAt(kUsers);
    g_settings_set_string(users.get(), "name", "Terminal");
    g_settings_set_string(users.get(), "command", "x-terminal-emulator");
    g_settings_set_string(users.get(), "binding", "<Primary><Alt>t");
  }
  void TearDown() override {
    if (!installed(kMediaKeys)) return;
    const ObjectPtr<GSettings> list{g_settings_new(kMediaKeys)};
    g_settings_reset(list.get(), "custom-keybindings");
  }
};

TEST_F(GSettingsDesktopKeysTest, ReadsGnomesKeysAndTheUsersShortcuts) {
  desktop::GSettingsDesktopKeys keys("ubuntu:GNOME", "/usr/bin/tidewick");
  EXPECT_EQ(keys.desktop(), KeyDesktop::Gnome);
  EXPECT_TRUE(keys.holdsCustomShortcuts());
  const std::vector<DesktopKeyList> lists = keys.keyLists();
  const auto windowMenu = std::find_if(lists.begin(), lists.end(),
                                       [](const DesktopKeyList& l) { return l.action == "activate-window-menu"; });
  ASSERT_NE(windowMenu, lists.end());
  EXPECT_EQ(windowMenu->accelerators, std::vector<std::string>{"<Alt>space"});
  EXPECT_EQ(desktopKeyUse(*readAccelerator("<Control><Alt>t"), KeyDesktop::Gnome, lists),
            (DesktopKeyUse{KeyDesktop::Gnome, "Terminal", true}));
  // Another desktop's settings are not GNOME's.
  EXPECT_TRUE(desktop::GSettingsDesktopKeys("sway", "/usr/bin/tidewick").keyLists().empty());
  EXPECT_FALSE(desktop::GSettingsDesktopKeys("sway", "/usr/bin/tidewick").holdsCustomShortcuts());
}

// Written beside the user's, changed in place, removed alone; never one of GNOME's own keys or the user's.
TEST_F(GSettingsDesktopKeysTest, WritesChangesAndRemovesOnlyItsOwn) {
  desktop::GSettingsDesktopKeys keys("GNOME", "/opt/my apps/tidewick");
  EXPECT_EQ(keys.ourShortcut(), std::nullopt);
  ASSERT_TRUE(keys.writeShortcut("<Super>k"));
  EXPECT_EQ(customList(), (std::vector<std::string>{kUsers, "no-slashes", kOurs}));
  const ObjectPtr<GSettings> ours = entryAt(kOurs);
  EXPECT_EQ(takeString(g_settings_get_string(ours.get(), "name")), "Tidewick");
  EXPECT_EQ(takeString(g_settings_get_string(ours.get(), "command")), "'/opt/my apps/tidewick' --toggle");
  EXPECT_EQ(takeString(g_settings_get_string(ours.get(), "binding")), "<Super>k");
  EXPECT_EQ(keys.ourShortcut(), "<Super>k");
  // Tidewick's own shortcut is no key the desktop uses against it.
  for (const DesktopKeyList& list : keys.keyLists()) EXPECT_NE(list.action, "Tidewick");

  ASSERT_TRUE(keys.writeShortcut("<Control><Alt>j"));
  EXPECT_EQ(customList(), (std::vector<std::string>{kUsers, "no-slashes", kOurs}));
  EXPECT_EQ(keys.ourShortcut(), "<Control><Alt>j");

  keys.removeShortcut();
  EXPECT_EQ(customList(), (std::vector<std::string>{kUsers, "no-slashes"}));
  EXPECT_EQ(keys.ourShortcut(), std::nullopt);
  EXPECT_EQ(takeString(g_settings_get_string(ours.get(), "binding")), "");
  const ObjectPtr<GSettings> users = entryAt(kUsers);
  EXPECT_EQ(takeString(g_settings_get_string(users.get(), "binding")), "<Primary><Alt>t");
  EXPECT_EQ(takeString(g_settings_get_string(users.get(), "name")), "Terminal");
}

// Cinnamon's list names its shortcuts, each a list of keys; MATE keeps no list at all and one key per shortcut.
TEST(GSettingsDesktopKeysOtherDesktopsTest, CinnamonAndMate) {
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  constexpr char kCinnamonEntry[] = "org.cinnamon.desktop.keybindings.custom-keybinding";
  if (!installed("org.cinnamon.desktop.keybindings.wm") || !installed(kCinnamonEntry) ||
      !installed("org.mate.Marco.window-keybindings") || !installed("org.mate.control-center.keybinding")) {
    GTEST_SKIP() << "Cinnamon's or MATE's schemas are not installed (cinnamon-desktop-data, marco-common, "
                    "mate-control-center-common)";
  }
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  const Handle<GSettingsSchema, g_settings_schema_unref> cinnamonEntry{
      g_settings_schema_source_lookup(source, kCinnamonEntry, TRUE)};
  const ObjectPtr<GSettings> cinnamonList{g_settings_new("org.cinnamon.desktop.keybindings")};
  const char* const names[] = {"custom0", nullptr};
  g_settings_set_strv(cinnamonList.get(), "custom-list", names);
  const ObjectPtr<GSettings> users{g_settings_new_full(
      cinnamonEntry.get(), nullptr, "/org/cinnamon/desktop/keybindings/custom-keybindings/custom0/")};
  g_settings_set_string(users.get(), "name", "Files");
  const char* const usersKeys[] = {"<Control><Alt>f", nullptr};
  g_settings_set_strv(users.get(), "binding", usersKeys);

  desktop::GSettingsDesktopKeys cinnamon("X-Cinnamon", "/usr/bin/tidewick");
  const std::vector<DesktopKeyList> lists = cinnamon.keyLists();
  EXPECT_EQ(desktopKeyUse(*readAccelerator("<Alt>space"), KeyDesktop::Cinnamon, lists),
            (DesktopKeyUse{KeyDesktop::Cinnamon, "activate-window-menu", false}));
  EXPECT_EQ(desktopKeyUse(*readAccelerator("<Control><Alt>f"), KeyDesktop::Cinnamon, lists),
            (DesktopKeyUse{KeyDesktop::Cinnamon, "Files", true}));
  ASSERT_TRUE(cinnamon.writeShortcut("<Control><Alt>k"));
  const StrvPtr listed{g_settings_get_strv(cinnamonList.get(), "custom-list")};
  ASSERT_TRUE(listed.get()[0] && listed.get()[1] && !listed.get()[2]);
  EXPECT_STREQ(listed.get()[0], "custom0");
  EXPECT_STREQ(listed.get()[1], "tidewick");
  EXPECT_EQ(cinnamon.ourShortcut(), "<Control><Alt>k");
  cinnamon.removeShortcut();
  const StrvPtr left{g_settings_get_strv(cinnamonList.get(), "custom-list")};
  ASSERT_TRUE(left.get()[0] && !left.get()[1]);
  EXPECT_STREQ(left.get()[0], "custom0");
  EXPECT_EQ(cinnamon.ourShortcut(), std::nullopt);
  g_settings_reset(cinnamonList.get(), "custom-list");

  desktop::GSettingsDesktopKeys mate("MATE", "/usr/bin/tidewick");
  EXPECT_EQ(desktopKeyUse(*readAccelerator("<Alt>space"), KeyDesktop::Mate, mate.keyLists()),
            (DesktopKeyUse{KeyDesktop::Mate, "activate-window-menu", false}));
  ASSERT_TRUE(mate.holdsCustomShortcuts());
  ASSERT_TRUE(mate.writeShortcut("<Super>k"));
  EXPECT_EQ(mate.ourShortcut(), "<Super>k");
  const Handle<GSettingsSchema, g_settings_schema_unref> mateEntry{
      g_settings_schema_source_lookup(source, "org.mate.control-center.keybinding", TRUE)};
  const ObjectPtr<GSettings> ours{
      g_settings_new_full(mateEntry.get(), nullptr, "/org/mate/desktop/keybindings/tidewick/")};
  EXPECT_EQ(takeString(g_settings_get_string(ours.get(), "action")), "/usr/bin/tidewick --toggle");
  EXPECT_EQ(takeString(g_settings_get_string(ours.get(), "name")), "Tidewick");
  mate.removeShortcut();
  EXPECT_EQ(mate.ourShortcut(), std::nullopt);
}

}  // namespace
}  // namespace tidewick
