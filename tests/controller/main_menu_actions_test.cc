// The main menu and the commands behind it.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controller_fixture.h"

namespace tidewick {
namespace {

using Log = fake::Log;

// The View commands act on the web view.
TEST_F(ControllerTest, PageCommandsActOnTheWebView) {
  launch();
  // One step is 0.1, so 1.95 would become 2.05; the result is held at the top bound, 2.0. The
  // bound itself is what comes back, so the comparison can be exact.
  web().zoomLevel = 1.95;
  controller->perform(MainMenuAction::ZoomIn);
  EXPECT_EQ(web().zoomLevel, 2.0);
  // The same at the bottom: 0.55 less a step would be 0.45, and 0.5 is the lowest zoom.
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
  // The whole log is compared, so this also shows that Back without history asks nothing of the
  // web view, and that the zoom commands above leave no entry.
  const Log expected = {"web.back",
                        "web.reload",
                        "window.close",
                        "window.hideApplication",
                        "web.edit " + std::to_string(int(EditCommand::Paste)),
                        "desktop.quit"};
  EXPECT_EQ(platform.log, expected);
}

// The zoom an earlier run kept is where the page starts, within the bounds a step keeps; every change is kept at
// once, and steps go on from the restored zoom. The bounds' cases are RestoredZoomTest's.
TEST_F(ControllerTest, ZoomIsKeptAndRestoredWithinTheBounds) {
  struct Row {
    const char* name;
    std::optional<double> kept;
    double startsAt;
    double afterZoomIn;
  };
  // In the last row the kept 4.0 is cut to 2.0 at launch, and a step from there stays at 2.0.
  const Row rows[] = {
      {"nothing kept: the engine's zoom", std::nullopt, 1.0, 1.1},
      {"kept within the bounds", 1.3, 1.3, 1.4},
      {"kept above the top: the top", 4.0, 2.0, 2.0},
  };
  for (const auto& [name, kept, startsAt, afterZoomIn] : rows) {
    // The kept zoom is read at launch, so each row needs its own platform, with the store filled
    // before the launch.
    ControllerOnFakePlatform run;
    run.platform.zoomStore.zoom = kept;
    run.launch();
    // Steps add decimal fractions that binary doubles can't hold exactly, so 1.3 plus 0.1 may
    // differ from 1.4 in the last bits; hence the tolerant comparison. The store must hold the
    // very value the view has, so that one is compared exactly.
    EXPECT_DOUBLE_EQ(run.web().zoomLevel, startsAt) << name;
    run.controller->perform(MainMenuAction::ZoomIn);
    EXPECT_DOUBLE_EQ(run.web().zoomLevel, afterZoomIn) << name;
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(run.platform.zoomStore.zoom.has_value()) << name;
    EXPECT_EQ(*run.platform.zoomStore.zoom, run.web().zoomLevel) << name << ": kept as set";
  }

  platform.zoomStore.zoom = 0.7;
  launch();
  controller->perform(MainMenuAction::ZoomOut);
  EXPECT_DOUBLE_EQ(web().zoomLevel, 0.6);
  // The store's optional is compared with a plain number: an empty one is unequal to any number,
  // so this fails without a separate check when nothing was kept.
  EXPECT_EQ(platform.zoomStore.zoom, web().zoomLevel) << "zoom out";
  controller->perform(MainMenuAction::ZoomReset);
  EXPECT_EQ(platform.zoomStore.zoom, 1.0) << "actual size";
}

// The menu bar in one table: the four menus in order, every item and separator in its place, what each item is
// called, its keys, and what choosing it asks of the platform. Zoom items are told by the zoom they leave (the page
// starts at 1.5, with history to go back to).
TEST_F(ControllerTest, MainMenuItemsTheirKeysAndWhatTheyDo) {
  using A = MainMenuAction;
  struct Row {
    const char* menu;
    const char* title;
    MainMenuAction action;
    std::vector<std::string> accelerators;
    std::string call;
  };
  // The number comes from the enum, so reordering EditCommand doesn't break the rows.
  const auto edit = [](EditCommand command) { return "web.edit " + std::to_string(int(command)); };
  // The action is only a filler: the loop below goes on to the next item before it looks at a
  // separator's action, keys or call.
  const auto separator = [](const char* menu) { return Row{menu, "-", A::About, {}, ""}; };
  const Row rows[] = {
      {"Tidewick", "About Tidewick", A::About, {}, "dialog.about"},
      {"Tidewick", "Keyboard Shortcut…", A::ChooseHotKey, {}, "dialog.hotkey <Alt>space"},
      {"Tidewick", "Print…", A::Print, {"<Primary>p"}, "web.print"},
      separator("Tidewick"),
      {"Tidewick", "Hide Tidewick", A::Hide, {"<Primary>h"}, "window.hideApplication"},
      {"Tidewick", "Quit Tidewick", A::Quit, {"<Primary>q"}, "desktop.quit"},
      {"Edit", "Undo", A::Undo, {"<Primary>z"}, edit(EditCommand::Undo)},
      {"Edit", "Redo", A::Redo, {"<Primary><Shift>z"}, edit(EditCommand::Redo)},
      separator("Edit"),
      {"Edit", "Cut", A::Cut, {"<Primary>x"}, edit(EditCommand::Cut)},
      {"Edit", "Copy", A::Copy, {"<Primary>c"}, edit(EditCommand::Copy)},
      {"Edit", "Paste", A::Paste, {"<Primary>v"}, edit(EditCommand::Paste)},
      {"Edit", "Select All", A::SelectAll, {"<Primary>a"}, edit(EditCommand::SelectAll)},
      separator("Edit"),
      {"Edit", "Find…", A::Find, {"<Primary>f"}, "window.findBar"},
      {"Edit", "Find Next", A::FindNext, {"<Primary>g"}, "window.findBar"},
      {"Edit", "Find Previous", A::FindPrevious, {"<Primary><Shift>g"}, "window.findBar"},
      {"View", "Reload", A::Reload, {"<Primary>r"}, "web.reload"},
      {"View", "Back", A::Back, {"<Primary>bracketleft"}, "web.back"},
      {"View", "Zoom In", A::ZoomIn, {"<Primary>plus", "<Primary>equal", "<Primary>KP_Add"}, "zoom 1.6"},
      {"View", "Zoom Out", A::ZoomOut, {"<Primary>minus", "<Primary>KP_Subtract"}, "zoom 1.4"},
      {"View", "Actual Size", A::ZoomReset, {"<Primary>0", "<Primary>KP_0"}, "zoom 1"},
      {"Window", "Minimize", A::Minimize, {"<Primary>m"}, "window.minimize"},
      {"Window", "Close", A::Close, {"<Primary>w"}, "window.close"},
  };
  launch();
  std::vector<std::string> menuTitles;
  std::vector<std::pair<std::string, MainMenuItem>> items;
  for (const MainMenu& menu : platform.desktop.mainMenu) {
    menuTitles.push_back(menu.title);
    for (const MainMenuItem& item : menu.items) items.emplace_back(menu.title, item);
  }
  const std::vector<std::string> expectedMenus = {"Tidewick", "Edit", "View", "Window"};
  EXPECT_EQ(menuTitles, expectedMenus);
  // Fatal, because the loop indexes the rows by the item's position: a longer menu would read past
  // the end of the table.
  ASSERT_EQ(items.size(), std::size(rows));
  std::set<std::string> names;
  std::set<MainMenuAction> actions;
  std::size_t separators = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Row& row = rows[i];
    const auto& [menu, item] = items[i];
    EXPECT_EQ(menu, row.menu) << row.title << " (item " << i << ")";
    EXPECT_EQ(item.separator, std::string_view(row.title) == "-") << row.title << " (item " << i << ")";
    if (item.separator) {
      ++separators;
      continue;
    }
    EXPECT_EQ(item.title, row.title);
    EXPECT_EQ(item.action, row.action) << row.title;
    EXPECT_EQ(item.accelerators, row.accelerators) << row.title;
    names.insert(actionName(item.action));
    actions.insert(item.action);

    // Every action gets a freshly launched application, so what one leaves behind, such as a
    // hidden window or another zoom, can't reach the next. The action is performed directly; the
    // keys are only compared as text above.
    ControllerOnFakePlatform run;
    run.launch();
    run.web().history = true;
    run.web().zoomLevel = 1.5;
    run.controller->perform(item.action);
    std::string call;
    // All entries are joined, so an action that makes a second call gives "first; second" and
    // fails its row.
    for (const std::string& entry : run.platform.log) call += (call.empty() ? "" : "; ") + entry;
    // Zooming isn't logged, so it is read from the view. From 1.5 each of the three commands moves
    // the zoom: to 1.6, 1.4 or 1.
    if (run.web().zoomLevel != 1.5) {
      // A stream prints six significant digits by default, which hides rounding in the last bits
      // and writes 1.0 as "1".
      std::ostringstream zoom;
      zoom << "zoom " << run.web().zoomLevel;
      call += (call.empty() ? "" : "; ") + zoom.str();
    }
    EXPECT_EQ(call, row.call) << row.title;
  }
  // Sets drop duplicates: with 24 items and 3 separators, 21 different actions must remain.
  EXPECT_EQ(actions.size(), items.size() - separators) << "an action on two items";
  EXPECT_EQ(names.size(), items.size() - separators) << "two actions share a name";
  // A single empty name would still count as a distinct one in the check above, so it is looked
  // for separately.
  EXPECT_EQ(names.count(""), 0u) << "an action without a name";
}

}  // namespace
}  // namespace tidewick
