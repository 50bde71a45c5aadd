// Launch, the window's visibility and the hot key.
#include <gtest/gtest.h>

#include "controller_fixture.h"

namespace tidewick {
namespace {

using Log = fake::Log;

TEST_F(ControllerTest, LaunchRunsItsStepsInOrder) {
  makeController();
  controller->applicationDidFinishLaunching();
  // The page is asked for before the window is built, so the engine's processes start meanwhile.
  const Log firstPage = {"menu.install", "web.create", std::string("web.load ") + kHome, "window.create",
                         "window.present 0"};
  EXPECT_EQ(platform.log, firstPage);
  platform.log.clear();
  controller->didFinishNavigation();
  const Log afterIt = {
      "status.create", "status.title ✦", "status.menu",
      // Where the menu goes waits for the desktop's word on the tray host; the dock entry is there from the start.
      "status.watchConnection", "trayhost.watch", "dock.export", "hotkey.register",
      "status.menu",  // the key is had: "Open Tidewick" names it from now on
      "web.cookies",  // the first refresh asks for the session cookies
  };
  EXPECT_EQ(platform.log, afterIt);
  EXPECT_NE(platform.desktop.systemDelegate, nullptr);
  EXPECT_EQ(window().settings.title, "Tidewick");
  EXPECT_EQ(window().settings.frameName, "TidewickMain");
  EXPECT_DOUBLE_EQ(window().settings.contentSize.width, 1360);
  EXPECT_DOUBLE_EQ(window().settings.contentSize.height, 900);
  EXPECT_EQ(status().titleGuide, "✦ 99");
  EXPECT_EQ(status().tooltip, "Tidewick: today's tasks (Alt+Space opens the app)");
  ASSERT_EQ(platform.mainQueue.timers.size(), 1u);
  EXPECT_EQ(platform.mainQueue.timers[0].interval, 180000u);
}

// The tray, the hot key, the dock entry, the system watch and the first refresh wait for the first page: its load
// ending either way, or three seconds. They start once, and the first page's end asks for one refresh, not two.
TEST(ControllerLaunchTest, BackgroundWorkWaitsForTheFirstPage) {
  using Trigger = void (*)(AppDelegate&, fake::FakePlatform&);
  struct Row {
    const char* name;
    Trigger trigger;
  };
  const Row rows[] = {
      {"the first page finished", [](AppDelegate& app, fake::FakePlatform&) { app.didFinishNavigation(); }},
      {"the first page failed",
       [](AppDelegate& app, fake::FakePlatform&) {
         app.didFailNavigation({LoadFailureCause::ConnectionRefused, true, std::nullopt});
       }},
      {"the page took three seconds", [](AppDelegate&, fake::FakePlatform& p) { p.mainQueue.advance(3000); }},
  };
  for (const auto& [name, trigger] : rows) {
    ControllerOnFakePlatform run;
    fake::FakePlatform& platform = run.platform;
    run.makeController();
    run.controller->applicationDidFinishLaunching();
    platform.mainQueue.advance(2999);
    EXPECT_EQ(run.countInLog("status.create"), 0u) << name << ": no tray item before the first page";
    EXPECT_FALSE(platform.desktop.hotKeyPressed) << name;
    EXPECT_EQ(platform.desktop.systemDelegate, nullptr) << name;
    EXPECT_EQ(run.countInLog("web.cookies"), 0u) << name << ": no refresh before the first page";
    trigger(*run.controller, platform);
    EXPECT_TRUE(run.controller->backgroundWorkStarted()) << name;
    EXPECT_TRUE(platform.desktop.hotKeyPressed) << name;
    EXPECT_NE(platform.desktop.systemDelegate, nullptr) << name;
    EXPECT_EQ(run.countInLog("web.cookies"), 1u) << name << ": one first refresh";
    // Later events start nothing again, and the three-second deadline is gone: only the refresh timer is left.
    run.controller->didFinishNavigation();
    run.controller->didFailNavigation({LoadFailureCause::ConnectionRefused, true, std::nullopt});
    EXPECT_EQ(run.countInLog("status.create"), 1u) << name;
    EXPECT_EQ(run.countInLog("hotkey.register"), 1u) << name;
    EXPECT_EQ(platform.mainQueue.timers.size(), 1u) << name;
    EXPECT_EQ(platform.mainQueue.timers[0].interval, 180000u) << name;
  }
}

// What the desktop's start-up events do: the first one launches, whichever it is; later ones act on the running
// application.
TEST(ControllerLaunchTest, StartUpEventsLaunchOnceThenAct) {
  using Event = void (*)(AppDelegate&);
  struct Row {
    const char* name;
    Event first;
    const char* firstLoad;
    Event later;
    Log afterLaunch;
  };
  const Event activated = [](AppDelegate& app) { app.applicationActivated(); };
  const Event opened = [](AppDelegate& app) { app.applicationOpened({"tidewick://join/ABCDEFGHIJ"}); };
  const Event toggled = [](AppDelegate& app) { app.toggleRequested(); };
  const Event refreshed = [](AppDelegate& app) { app.refreshRequested(); };
  const std::string home = std::string("web.load ") + kHome;
  const std::string join = "web.load http://127.0.0.1:8731/join/ABCDEFGHIJ";
  const Row rows[] = {
      {"activated, then again: a reopen shows the window", activated, home.c_str(), activated, {"window.present 0"}},
      {"opened with a link: it replaces the home page; a later link loads and shows",
       opened,
       join.c_str(),
       opened,
       {join, "window.present 0"}},
      {"toggled before launch: launching is all it does; a later toggle hides the window in use",
       toggled,
       home.c_str(),
       toggled,
       {"window.hideApplication"}},
      {"activated, then toggled", activated, home.c_str(), toggled, {"window.hideApplication"}},
      // The first refresh of launch serves the request; a later one fetches the tasks without touching the window.
      {"refresh asked before launch: launching is all it does; a later one refreshes",
       refreshed,
       home.c_str(),
       refreshed,
       {"web.cookies"}},
      {"activated, then a refresh asked", activated, home.c_str(), refreshed, {"web.cookies"}},
  };
  for (const auto& [name, first, firstLoad, later, afterLaunch] : rows) {
    ControllerOnFakePlatform run;
    fake::FakePlatform& platform = run.platform;
    run.makeController();
    first(*run.controller);
    EXPECT_TRUE(run.controller->launched()) << name;
    EXPECT_EQ(run.countPrefixInLog("web.load "), 1u) << name << ": one first load";
    EXPECT_EQ(run.countInLog(firstLoad), 1u) << name;
    EXPECT_EQ(run.countPrefixInLog("window.present"), 1u) << name << ": the window shows once";
    EXPECT_EQ(run.countInLog("window.hideApplication"), 0u) << name;
    platform.log.clear();
    later(*run.controller);
    EXPECT_EQ(platform.log, afterLaunch) << name;
  }
}

// The refresh timer and the hot key belong to the controller: once it is gone, neither calls into it.
TEST_F(ControllerTest, TimerAndHotKeyEndWithTheController) {
  launch();
  ASSERT_EQ(platform.mainQueue.timers.size(), 1u);
  ASSERT_TRUE(platform.desktop.hotKeyPressed);
  controller.reset();
  EXPECT_TRUE(platform.mainQueue.timers.empty());
  EXPECT_FALSE(platform.desktop.hotKeyPressed);
  platform.mainQueue.advance(600000);
  EXPECT_TRUE(platform.log.empty());
}

TEST_F(ControllerTest, LaunchWithoutScreenUsesTheFixedSize) {
  platform.desktop.screen.reset();
  launch();
  EXPECT_DOUBLE_EQ(window().settings.contentSize.width, 1280);
  EXPECT_DOUBLE_EQ(window().settings.contentSize.height, 860);
}

TEST_F(ControllerTest, LaunchHappensOnce) {
  launch();
  controller->applicationDidFinishLaunching();
  EXPECT_TRUE(platform.log.empty());
}

TEST_F(ControllerTest, TimerRefreshesEvery180SecondsFromLaunch) {
  launch();
  platform.mainQueue.advance(179999);
  EXPECT_EQ(countInLog("web.cookies"), 0u) << "no tick before 180 s";
  platform.mainQueue.advance(1);
  EXPECT_EQ(countInLog("web.cookies"), 1u);
  window().hide();  // ticks go on while the window is hidden
  platform.mainQueue.advance(360000);
  EXPECT_EQ(countInLog("web.cookies"), 3u);
}

// Visibility: only a window in use is hidden; every other state brings it forward.
TEST(ControllerLaunchTest, ToggleHidesOnlyAWindowInUse) {
  struct Row {
    const char* name;
    bool visible;
    bool active;
    const char* expected;
  };
  const Row rows[] = {
      {"in use: the application hides", true, true, "window.hideApplication"},
      {"behind another application: forward", true, false, "window.present 7"},
      {"hidden: shown", false, false, "window.present 7"},
  };
  for (const auto& [name, visible, active, expected] : rows) {
    ControllerOnFakePlatform run;
    fake::FakePlatform& platform = run.platform;
    run.launch();
    run.window().visible = visible;
    run.window().active = active;
    platform.log.clear();
    run.controller->toggle({7, ""});
    EXPECT_EQ(platform.log, Log{expected}) << name;
  }
}

TEST_F(ControllerTest, ClosingHidesAndReopeningShows) {
  launch();
  EXPECT_FALSE(controller->windowShouldClose());
  EXPECT_FALSE(window().visible);
  EXPECT_TRUE(controller->applicationShouldHandleReopen());
  EXPECT_TRUE(window().visible);
  const Log expected = {"window.hide", "window.present 0"};
  EXPECT_EQ(platform.log, expected) << "no reload on the way";
}

TEST_F(ControllerTest, HotKeyTogglesOnALaterPassOfTheMainLoop) {
  launch();
  ASSERT_TRUE(platform.desktop.hotKeyPressed);
  platform.desktop.hotKeyPressed({42, ""});
  EXPECT_TRUE(platform.log.empty()) << "the press only posts the toggle";
  platform.mainQueue.runPending();
  EXPECT_EQ(platform.log, Log{"window.hideApplication"});
  platform.desktop.hotKeyPressed({43, ""});
  platform.desktop.hotKeyPressed({44, ""});
  platform.mainQueue.runPending();
  const Log expected = {"window.hideApplication", "window.present 43", "window.hideApplication"};
  EXPECT_EQ(platform.log, expected) << "two presses, two toggles, in order";
}

// On Wayland a press through the desktop's portal carries an activation token; the window needs it to come forward.
TEST_F(ControllerTest, HotKeyPassesItsActivationTokenToTheWindow) {
  launch();
  window().visible = false;
  window().active = false;
  platform.desktop.hotKeyPressed({0, "portal-token-1"});
  platform.mainQueue.runPending();
  platform.desktop.hotKeyPressed({0, "portal-token-2"});  // in use now: hidden, the token is not needed
  platform.desktop.hotKeyPressed({5, "portal-token-3"});
  platform.mainQueue.runPending();
  const Log expected = {"window.present 0 token=portal-token-1", "window.hideApplication",
                        "window.present 5 token=portal-token-3"};
  EXPECT_EQ(platform.log, expected);
}

TEST_F(ControllerTest, MissingTrayAndHotKeyLeaveTheRestWorking) {
  platform.desktop.trayAvailable = false;
  platform.desktop.hotKeyAvailable = false;
  launch();
  web().cookies = {{"session", "s1", "127.0.0.1", false}};
  controller->refreshAfterInFlight();
  ASSERT_EQ(platform.http.sent.size(), 1u);
  platform.http.respond(0, {200, R"({"today":"2026-12-16","tasks":[{"id":"1","title":"A","date":"2026-12-16"}]})"});
  platform.worker.runJobs();
  platform.mainQueue.runPending();
  EXPECT_EQ(taskIds(), std::vector<std::string>{"1"});
  controller->toggle();
  EXPECT_EQ(platform.log.back(), "window.hideApplication");
}

}  // namespace
}  // namespace tidewick
