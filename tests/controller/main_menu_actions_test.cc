// The main menu and the commands behind it.
#include <gtest/gtest.h>

#include "controller_fixture.h"

namespace tidewick {
namespace {

using Log = fake::Log;

// The main menu is data; the View commands act on the web view.
TEST_F(ControllerTest, MainMenuHasTheFourMenusInOrder) {
  launch();
  const std::vector<MainMenu>& menus = platform.desktop.mainMenu;
  ASSERT_EQ(menus.size(), 4u);
  std::vector<std::string> titles;
  for (const MainMenu& menu : menus) {
    for (const MainMenuItem& item : menu.items) titles.push_back(item.separator ? "-" : item.title);
    titles.push_back("|");
  }
  const std::vector<std::string> expected = {
      "About Tidewick", "-", "Hide Tidewick", "Quit Tidewick", "|",
      "Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All", "|",
      "Reload", "Back", "Zoom In", "Zoom Out", "Actual Size", "|",
      "Minimize", "Close", "|"};
  EXPECT_EQ(titles, expected);
  EXPECT_EQ(menus[1].title, "Edit");
  EXPECT_EQ(menus[2].title, "View");
  EXPECT_EQ(menus[3].title, "Window");
  EXPECT_TRUE(menus[0].items[0].accelerators.empty()) << "About has no key";
  EXPECT_EQ(menus[1].items[1].accelerators.front(), "<Primary><Shift>z") << "Redo";
  EXPECT_EQ(menus[3].items[1].accelerators.front(), "<Primary>w") << "Close";
}

TEST_F(ControllerTest, PageCommandsActOnTheWebView) {
  launch();
  web().zoomLevel = 1.95;
  controller->perform(MainMenuAction::ZoomIn);
  EXPECT_EQ(web().zoomLevel, 2.0);
  web().zoomLevel = 0.55;
  controller->perform(MainMenuAction::ZoomOut);
  EXPECT_EQ(web().zoomLevel, 0.5);
  controller->perform(MainMenuAction::ZoomReset);
  EXPECT_EQ(web().zoomLevel, 1.0);

  controller->perform(MainMenuAction::Back);  // no history: nothing
  web().history = true;
  controller->perform(MainMenuAction::Back);
  controller->perform(MainMenuAction::Reload);
  controller->perform(MainMenuAction::Close);
  controller->perform(MainMenuAction::Hide);
  controller->perform(MainMenuAction::Paste);
  controller->perform(MainMenuAction::Quit);
  const Log expected = {"web.back", "web.reload", "window.close", "window.hide",
                        "web.edit " + std::to_string(int(EditCommand::Paste)), "desktop.quit"};
  EXPECT_EQ(platform.log, expected);
}

}  // namespace
}  // namespace tidewick
