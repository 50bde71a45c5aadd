#include "web/crash_recovery.h"

#include <gtest/gtest.h>

namespace tidewick {

// One reload per crash; a crash before that reload finished loading is left alone; a finished load re-arms.
TEST(CrashRecoveryTest, ReloadsOncePerCrashWithoutLooping) {
  CrashRecovery recovery;
  EXPECT_TRUE(recovery.shouldReload(WebProcessEnd::Crashed));
  EXPECT_FALSE(recovery.shouldReload(WebProcessEnd::Crashed)) << "died again while reloading";
  EXPECT_FALSE(recovery.shouldReload(WebProcessEnd::ExceededMemoryLimit)) << "still no finished load";
  recovery.pageFinishedLoading();
  EXPECT_TRUE(recovery.shouldReload(WebProcessEnd::ExceededMemoryLimit)) << "a new crash after a good load";
  recovery.pageFinishedLoading();
  recovery.pageFinishedLoading();
  EXPECT_TRUE(recovery.shouldReload(WebProcessEnd::Crashed));
}

TEST(CrashRecoveryTest, AnEndWeAskedForIsNoCrash) {
  CrashRecovery recovery;
  EXPECT_FALSE(recovery.shouldReload(WebProcessEnd::EndedByUs));
  EXPECT_TRUE(recovery.shouldReload(WebProcessEnd::Crashed)) << "and it does not count as the crash";
}

}  // namespace tidewick
