// Join links handed to the application, before and after launch.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "links/join_link.h"

namespace tidewick {
namespace {

using Log = fake::Log;

// Both links arrive before launch, so they only set the pending address, which launch then loads
// and clears.
TEST_F(ControllerTest, EarlyJoinLinkReplacesTheHomePage) {
  makeController();
  controller->openURLs({"tidewick://join/FIRSTCODE01"});
  controller->openURLs({"tidewick://join/SECONDCODE2"});  // the later link wins
  EXPECT_EQ(controller->currentPendingJoin(), "http://127.0.0.1:8731/join/SECONDCODE2");
  EXPECT_TRUE(platform.log.empty()) << "nothing happens before launch";

  controller->applicationDidFinishLaunching();
  EXPECT_EQ(countPrefixInLog("web.load "), 1u) << "one first load only";
  EXPECT_EQ(countInLog("web.load http://127.0.0.1:8731/join/SECONDCODE2"), 1u);
  EXPECT_FALSE(controller->currentPendingJoin().has_value());
}

TEST_F(ControllerTest, JoinLinkAfterLaunchLoadsAndShowsTheWindow) {
  launch();
  window().hide();
  // Drops the entries of launch and hide, so the exact comparison below sees only what the link
  // caused.
  platform.log.clear();
  // The query and fragment are there to show that only the code reaches the loaded address.
  controller->openURLs({"tidewick://join/ABCDEFGHIJ?x=1#f"});
  const Log expected = {"web.load http://127.0.0.1:8731/join/ABCDEFGHIJ", "window.present 0"};
  EXPECT_EQ(platform.log, expected);
  EXPECT_FALSE(controller->currentPendingJoin().has_value());
}

TEST_F(ControllerTest, RejectedLinksChangeNothing) {
  makeController();
  // The second link would be accepted alone, so a pending join here would mean the list was
  // searched past its first entry.
  controller->openURLs({"https://example.com/", "tidewick://join/ABCDEFGHIJ"});  // only the first counts
  controller->openURLs({});
  controller->openURLs({"tidewick://join/SHORT"});
  EXPECT_FALSE(controller->currentPendingJoin().has_value());
  controller->applicationDidFinishLaunching();
  // Launch itself loads the home page, which must not count against the last link.
  platform.log.clear();
  // The code is the one accepted in the test above; only "open" in place of "join" makes this link
  // invalid.
  controller->openURLs({"tidewick://open/ABCDEFGHIJ"});
  EXPECT_TRUE(platform.log.empty());
}

}  // namespace
}  // namespace tidewick
