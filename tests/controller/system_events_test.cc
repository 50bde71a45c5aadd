// Waking from sleep and the network's return: a refresh at once, a reload of a page that failed offline.
#include <gtest/gtest.h>

#include "controller_fixture.h"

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
  web().answerCookiesAtOnce = false;  // still reading the cookies when the second event comes
  system.networkAvailabilityChanged(false);
  system.networkAvailabilityChanged(true);
  system.prepareForSleep(false);
  web().answerCookies();
  EXPECT_EQ(platform.http.sent.size(), 1u) << "network, then wake";
  EXPECT_EQ(countInLog("web.cookies"), 2u) << "one cookie query for each of the two refreshes";
}

// The page is loaded again only when its last load failed for want of the network, once per such failure.
TEST_F(ControllerTest, APageThatFailedOfflineIsLoadedAgainOnWaking) {
  launch();
  SystemDelegate& system = *platform.desktop.systemDelegate;
  controller->didFailNavigation(LoadFailureKind::Network);
  system.prepareForSleep(false);
  EXPECT_EQ(platform.log, (Log{"web.reload", "web.cookies"}));
  platform.log.clear();
  system.networkAvailabilityChanged(false);
  system.networkAvailabilityChanged(true);
  EXPECT_EQ(platform.log, Log{"web.cookies"}) << "already being loaded again";

  controller->didFailNavigation(LoadFailureKind::Network);
  controller->didFinishNavigation();
  platform.log.clear();
  system.prepareForSleep(false);
  EXPECT_EQ(countInLog("web.reload"), 0u) << "a later load succeeded";

  controller->didFailNavigation(LoadFailureKind::Other);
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
