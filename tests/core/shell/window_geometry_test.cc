/*
 * Checks the arithmetic that sizes the window and sets its zoom. windowContentSize derives a first
 * size from the screen's visible frame, while restoredWindowSize and restoredZoom vet values kept
 * from before and return nullopt when these are unusable. The zoom steps and the restored zoom
 * share the bounds kMinZoom and kMaxZoom. The functions are called with plain numbers, so no
 * display is needed.
 */
#include "shell/window_geometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace tidewick {
namespace {

TEST(WindowContentSizeTest, ScalesTheVisibleFrameWithinBounds) {
  struct Row {
    const char* name;
    std::optional<Size> visibleFrame;
    Size expected;
  };
  // Width is 85 percent of the frame up to 1400, height 90 percent up to 950. 1280x775 gives
  // 1088x697.5; for 1920x1055 the width of 1632 is cut to 1400 while 949.5 stays just under its
  // cap. Without a screen the size is fixed.
  const Row rows[] = {
      {"full HD: width capped", Size{1920, 1055}, Size{1400, 949.5}},
      {"small screen: both scaled", Size{1280, 775}, Size{1088, 697.5}},
      {"large screen: both capped", Size{2560, 1415}, Size{1400, 950}},
      {"no screen", std::nullopt, Size{1280, 860}},
  };
  for (const auto& [name, visibleFrame, expected] : rows) {
    const Size got = windowContentSize(visibleFrame);
    EXPECT_DOUBLE_EQ(got.width, expected.width) << name;
    EXPECT_DOUBLE_EQ(got.height, expected.height) << name;
  }
}

TEST(RestoredWindowSizeTest, FitsAKeptSizeIntoTheScreenAsItIsNow) {
  struct Row {
    const char* name;
    std::optional<Size> saved;
    std::optional<Size> visibleFrame;
    std::optional<Size> expected;
  };
  // Comparisons with NaN are false, so a test for "zero or less" alone would let it pass as a
  // size.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each side is cut on its own and the proportions are not kept: 1000x1300 on a 1600x1000 area
  // becomes 1000x1000. One bad side discards the whole kept size.
  const Row rows[] = {
      {"fits: kept as it was", Size{1200, 800}, Size{1600, 1000}, Size{1200, 800}},
      {"from a larger screen: both sides cut", Size{2400, 1400}, Size{1600, 1000}, Size{1600, 1000}},
      {"too tall only: the width stays", Size{1000, 1300}, Size{1600, 1000}, Size{1000, 1000}},
      {"exactly the area", Size{1600, 1000}, Size{1600, 1000}, Size{1600, 1000}},
      {"no screen: kept as it was", Size{2400, 1400}, std::nullopt, Size{2400, 1400}},
      {"an empty screen area is no screen", Size{1200, 800}, Size{0, 0}, Size{1200, 800}},
      {"nothing kept", std::nullopt, Size{1600, 1000}, std::nullopt},
      {"zero width kept", Size{0, 800}, Size{1600, 1000}, std::nullopt},
      {"negative height kept", Size{1200, -5}, Size{1600, 1000}, std::nullopt},
      {"not a number kept", Size{nan, 800}, Size{1600, 1000}, std::nullopt},
  };
  for (const auto& [name, saved, visibleFrame, expected] : rows) {
    const std::optional<Size> got = restoredWindowSize(saved, visibleFrame);
    // ASSERT leaves the test on a mismatch, so below this line both optionals are filled or both
    // are empty, and reading expected is valid.
    ASSERT_EQ(got.has_value(), expected.has_value()) << name;
    if (!got) continue;
    EXPECT_DOUBLE_EQ(got->width, expected->width) << name;
    EXPECT_DOUBLE_EQ(got->height, expected->height) << name;
  }
}

// The step is applied first and the bound after it, so the zoom lands exactly on a bound.
TEST(ZoomTest, StepsAndClampsToTheBounds) {
  struct Row {
    const char* name;
    // A function pointer lets one table drive both directions.
    double (*command)(double);
    double from;
    double expected;
  };
  const Row rows[] = {
      {"in from 1.0", zoomedIn, 1.0, 1.1},
      {"in from 1.95 lands on the top", zoomedIn, 1.95, 2.0},
      {"in at the top stays", zoomedIn, 2.0, 2.0},
      {"in above the top comes down to it", zoomedIn, 3.0, 2.0},
      {"out from 1.0", zoomedOut, 1.0, 0.9},
      {"out from 0.55 lands on the bottom", zoomedOut, 0.55, 0.5},
      {"out at the bottom stays", zoomedOut, 0.5, 0.5},
      {"no rounding to tenths", zoomedIn, 1.234, 1.334},
  };
  for (const auto& [name, command, from, expected] : rows) {
    EXPECT_DOUBLE_EQ(command(from), expected) << name;
  }
  // The table's comparison tolerates a few units in the last place; these two do not. 1.95 plus
  // 0.1 passes 2.0 and has to become the bound itself.
  EXPECT_EQ(zoomedIn(1.95), kMaxZoom) << "exactly the bound";
  EXPECT_EQ(zoomedOut(0.55), kMinZoom) << "exactly the bound";
  EXPECT_DOUBLE_EQ(zoomedOut(zoomedIn(1.0)), 1.0) << "in then out returns";
}

TEST(RestoredZoomTest, KeepsAKeptZoomWithinTheBounds) {
  struct Row {
    const char* name;
    std::optional<double> kept;
    std::optional<double> expected;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  // The sum 1.0 + 0.1 + 0.1 is not the same double as 1.2, so any rounding of the kept value would
  // show. Finite values are clamped, infinite ones are dropped: 7.0 becomes kMaxZoom, infinity
  // becomes nullopt.
  const Row rows[] = {
      {"within the bounds: as kept", 1.3, 1.3},
      {"steps' sums are kept exactly", 1.0 + 0.1 + 0.1, 1.0 + 0.1 + 0.1},
      {"the top bound", 2.0, 2.0},
      {"the bottom bound", 0.5, 0.5},
      {"above the top comes down to it", 7.0, kMaxZoom},
      {"below the bottom comes up to it", 0.1, kMinZoom},
      {"zero comes up to the bottom", 0.0, kMinZoom},
      {"negative comes up to the bottom", -1.5, kMinZoom},
      {"nothing kept", std::nullopt, std::nullopt},
      {"not a number: ignored", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {"infinite: ignored", infinity, std::nullopt},
      {"minus infinity: ignored", -infinity, std::nullopt},
  };
  for (const auto& [name, kept, expected] : rows) {
    // Compared exactly, unlike the zoom steps, because a value within the bounds must come back
    // unchanged.
    EXPECT_EQ(restoredZoom(kept), expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
