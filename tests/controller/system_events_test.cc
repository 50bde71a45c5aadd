// Waking from sleep and the network's return: a refresh at once, a reload of a page that failed offline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller_fixture.h"
#include "tasks/refresh_schedule.h"

namespace tidewick {
namespace {

using Log = fake::Log;

TEST_F(TaskFeedControllerTest, WakingRefreshesAtOnceGoingToSleepDoesNot) {
  ASSERT_NE(platform.desktop.systemDelegate, nullptr) << "launch watches sleep and the network";
  platform.desktop.systemDelegate->prepareForSleep(true);
  EXPECT_TRUE(platform.http.sent.empty());
  platform.desktop.systemDelegate->prepareForSleep(false);
  ASSERT_EQ(platform.http.sent.size(), 1u) << "no waiting for the timer, whose clock stopped in the sleep";
  EXPECT_EQ(platform.http.sent[0].request.url, "http://127.0.0.1:8731/api/tasks");
  platform.http.respond(0, {200, kTwoDueOneFuture});
  platform.worker.runJobs();
  platform.mainQueue.runPending();
  EXPECT_EQ(taskIds(), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(countInLog("web.reload"), 0u) << "the page loaded fine: it stays";
}

// The monitor tells where the network stands at the start of the watch (here: up), then every change.
TEST_F(TaskFeedControllerTest, OnlyTheNetworksReturnRefreshes) {
  SystemDelegate& system = *platform.desktop.systemDelegate;
  system.networkAvailabilityChanged(true);
  EXPECT_TRUE(platform.http.sent.empty()) << "still up: nothing new";
  system.networkAvailabilityChanged(false);
  EXPECT_TRUE(platform.http.sent.empty()) << "gone: nothing to fetch";
  system.networkAvailabilityChanged(true);
  ASSERT_EQ(platform.http.sent.size(), 1u) << "back";
  platform.http.respond(0, {0, ""});
}

TEST_F(ControllerTest, ANetworkDownAtLaunchRefreshesWhenItComesUp) {
  platform.desktop.networkAtStart = false;
  launch();
  web().cookies = {{"session", "s1", "127.0.0.1", false}};
  platform.desktop.systemDelegate->networkAvailabilityChanged(true);
  EXPECT_EQ(platform.http.sent.size(), 1u);
}

// A wake that brings the network back with it starts one refresh, in whichever order the two arrive.
TEST_F(TaskFeedControllerTest, WakeAndNetworkTogetherRefreshOnce) {
  SystemDelegate& system = *platform.desktop.systemDelegate;
  system.networkAvailabilityChanged(false);
  system.prepareForSleep(false);
  system.networkAvailabilityChanged(true);
  EXPECT_EQ(platform.http.sent.size(), 1u) << "wake, then network";
  platform.http.respond(0, {0, ""});

  platform.http.sent.clear();
  platform.mainQueue.advance(kCatchUpSpacingMilliseconds);  // another night: the spacing has passed
  web().answerCookiesAtOnce = false;                        // still reading the cookies when the second event comes
  system.networkAvailabilityChanged(false);
  system.networkAvailabilityChanged(true);
  system.prepareForSleep(false);
  web().answerCookies();
  EXPECT_EQ(platform.http.sent.size(), 1u) << "network, then wake";
  EXPECT_EQ(countInLog("web.cookies"), 2u) << "one cookie query for each of the two refreshes";
}

// Storms of wakes or network returns, as a broken or hostile bus may send them: one request at once, at most one after
// it once the spacing has passed, and none in between. A single wake afterwards refreshes at once again. The
// spacing's own cases are the schedule's (RefreshScheduleTest); this is its wiring, with a service that answers at
// once.
TEST(ControllerStormTest, AStormOfWakesOrReturnsMakesAtMostTwoRequests) {
  using Event = void (*)(SystemDelegate&);
  struct Row {
    const char* name;
    int count;
    Event event;
  };
  const Row rows[] = {
      {"a thousand wakes within a second", 1000, [](SystemDelegate& system) { system.prepareForSleep(false); }},
      {"the network flapping 200 times within a second", 200,
       [](SystemDelegate& system) {
         system.networkAvailabilityChanged(false);
         system.networkAvailabilityChanged(true);
       }},
      {"sleeps and wakes, a thousand of each within a second", 1000,
       [](SystemDelegate& system) {
         system.prepareForSleep(true);
         system.prepareForSleep(false);
       }},
  };
  for (const auto& [name, count, event] : rows) {
    SignedInController run;
    fake::FakePlatform& platform = run.platform;
    SystemDelegate& system = *platform.desktop.systemDelegate;
    std::size_t answered = 0;
    auto answerAll = [&] {
      while (answered < platform.http.sent.size()) platform.http.respond(answered++, {200, kTwoDueOneFuture});
      platform.worker.runJobs();
      platform.mainQueue.runPending();
    };
    const unsigned gap = 1000 / static_cast<unsigned>(count);
    for (int i = 0; i < count; ++i) {
      event(system);
      if (i == 0) {
        EXPECT_EQ(platform.http.sent.size(), 1u) << name << ": the first refreshes at once";
      }
      answerAll();
      platform.mainQueue.advance(gap);
    }
    EXPECT_EQ(platform.http.sent.size(), 1u) << name << ": nothing more during the storm";
    platform.mainQueue.advance(kCatchUpSpacingMilliseconds - 1000 - 1);
    EXPECT_EQ(platform.http.sent.size(), 1u) << name << ": nothing before the spacing has passed";
    platform.mainQueue.advance(1);
    EXPECT_EQ(platform.http.sent.size(), 2u) << name << ": one after it";
    answerAll();
    platform.mainQueue.advance(60000);
    EXPECT_EQ(platform.http.sent.size(), 2u) << name << ": and that is all";

    event(system);
    EXPECT_EQ(platform.http.sent.size(), 3u) << name << ": a later one refreshes at once";
    EXPECT_EQ(run.taskIds(), (std::vector<std::string>{"c", "b"})) << name;
  }
}

// The page is loaded again only when its last load failed for want of the network, once per such failure.
TEST_F(ControllerTest, APageThatFailedOfflineIsLoadedAgainOnWaking) {
  launch();
  SystemDelegate& system = *platform.desktop.systemDelegate;
  controller->didFailNavigation({LoadFailureCause::ConnectionRefused, true, std::nullopt});
  platform.log.clear();
  system.prepareForSleep(false);
  EXPECT_EQ(platform.log, (Log{"web.reload", "web.cookies"}));
  platform.log.clear();
  system.networkAvailabilityChanged(false);
  system.networkAvailabilityChanged(true);
  EXPECT_TRUE(platform.log.empty()) << "already being loaded again, and refreshed a moment ago";
  platform.mainQueue.advance(kCatchUpSpacingMilliseconds);
  EXPECT_EQ(platform.log, Log{"web.cookies"}) << "the return's refresh, once the spacing has passed";

  controller->didFailNavigation({LoadFailureCause::ConnectionRefused, true, std::nullopt});
  controller->didFinishNavigation();
  platform.log.clear();
  system.prepareForSleep(false);
  EXPECT_EQ(countInLog("web.reload"), 0u) << "a later load succeeded";

  controller->didFailNavigation({LoadFailureCause::InsecureConnection, true, std::nullopt});
  system.prepareForSleep(false);
  EXPECT_EQ(countInLog("web.reload"), 0u) << "not a network failure: the reload would fail the same way";
}

TEST_F(ControllerTest, SleepAndNetworkAreWatchedUntilTheControllerGoes) {
  EXPECT_EQ(platform.desktop.systemDelegate, nullptr);
  launch();
  EXPECT_EQ(platform.desktop.systemDelegate, static_cast<SystemDelegate*>(controller.get()));
  controller.reset();
  EXPECT_EQ(platform.desktop.systemDelegate, nullptr);
}

}  // namespace
}  // namespace tidewick
