/*
 * Checks the path from a count of due tasks to an icon file: the count becomes a short badge text,
 * the text becomes a file name, and the clean-up picks out old files by that name. The steps
 * depend on each other, because a name the recogniser missed would never be removed, and one it
 * accepted wrongly could cost a foreign file. The file name tests therefore feed generated names
 * back into the recogniser.
 */
#include "tray/status_badge.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tidewick {
namespace {

// Nothing at zero, the plain decimal count up to the limit, the limit and a "+" past it.
TEST(StatusBadgeTest, ShowsTheCountUpToTheLimit) {
  struct Row {
    const char* name;
    std::size_t count;
    const char* badge;
  };
  // The limit is inclusive: 99 is shown as it is and 100 is the first to become "99+". Converting
  // -1 to std::size_t gives the largest value of that type, which would reveal an overflow in the
  // comparison.
  const Row rows[] = {
      {"nothing due: no badge", 0, ""},
      {"one", 1, "1"},
      {"one digit", 9, "9"},
      {"two digits", 10, "10"},
      {"the limit itself", 99, "99"},
      {"one past the limit", 100, "99+"},
      {"far past the limit", 25000, "99+"},
      {"the largest count", static_cast<std::size_t>(-1), "99+"},
  };
  for (const auto& [name, count, badge] : rows) {
    EXPECT_EQ(statusBadge(count), badge) << name;
  }
}

// Each badge has its own file, which the folder's clean-up recognises as one of its own.
TEST(BadgeIconFileNameTest, OneNamePerBadgeThatCleanUpRecognises) {
  std::set<std::string> names;
  // Starts at 1 because zero has no badge text, and goes one past the limit to include the "+"
  // form once. Larger counts would only repeat that badge.
  for (std::size_t count = 1; count <= kBadgeLimit + 1; ++count) {
    const std::string name = badgeIconFileName(statusBadge(count));
    EXPECT_TRUE(isBadgeIconFileName(name)) << name;
    EXPECT_TRUE(name.ends_with(".png")) << name;
    // The "+" of the badge text must not reach the file name, which is why "99+" is written as
    // "99plus".
    EXPECT_EQ(name.find_first_of("/+ "), std::string::npos) << name;
    names.insert(name);
  }
  // A set drops duplicates, so two counts sharing a name would leave it smaller than the number of
  // counts tried.
  EXPECT_EQ(names.size(), kBadgeLimit + 1) << "two badges share a file";
  EXPECT_EQ(badgeIconFileName("7"), "app.tidewick.Tidewick-badge-7.png");
  EXPECT_EQ(badgeIconFileName("99+"), "app.tidewick.Tidewick-badge-99plus.png");
}

TEST(BadgeIconFileNameTest, RecognisesOnlyItsOwnNames) {
  struct Row {
    const char* name;
    const char* file;
    bool ours;
  };
  // Prefix, count and extension all have to fit: at least one digit is needed, so "plus" alone is
  // refused, and ".png" must end the name, so a ".png.tmp" file is not taken for a finished icon.
  const Row rows[] = {
      {"a count", "app.tidewick.Tidewick-badge-12.png", true},
      {"past the limit", "app.tidewick.Tidewick-badge-99plus.png", true},
      {"the plain icon", "app.tidewick.Tidewick.png", false},
      {"no badge text", "app.tidewick.Tidewick-badge-.png", false},
      {"only the more mark", "app.tidewick.Tidewick-badge-plus.png", false},
      {"a letter in the count", "app.tidewick.Tidewick-badge-1a.png", false},
      {"another extension", "app.tidewick.Tidewick-badge-3.svg", false},
      {"a file being written", "app.tidewick.Tidewick-badge-3.png.tmp", false},
      {"another program's", "org.example.App-badge-3.png", false},
      {"prefix only", "app.tidewick.Tidewick-badge-", false},
      {"empty", "", false},
  };
  for (const auto& [name, file, ours] : rows) {
    EXPECT_EQ(isBadgeIconFileName(file), ours) << name;
  }
}

// The shown icon and the one before stay; other badge icons go; anything else in the folder is left alone.
TEST(StaleBadgeIconsTest, KeepsShownAndPreviousOnly) {
  using Files = std::vector<std::string>;
  const std::string one = badgeIconFileName("1");
  const std::string two = badgeIconFileName("2");
  const std::string three = badgeIconFileName("3");
  struct Row {
    const char* name;
    Files files;
    std::string shown;
    std::string previous;
    // Compared as a list, so the stale names are expected in the order in which they appear in
    // files.
    Files stale;
  };
  // An empty name protects nothing: with "" as previous, files "1" and "3" both go while "2" is
  // shown. The shown file need not be in the folder listing, as in that same row. With "" as
  // shown, the previous badge is still kept.
  const Row rows[] = {
      {"empty folder", {}, two, "", {}},
      {"only the shown one", {two}, two, "", {}},
      {"shown and previous stay", {one, two}, two, one, {}},
      {"an older one goes", {one, two, three}, three, two, {one}},
      {"left by an earlier run", {one, three}, two, "", {one, three}},
      {"back to the plain icon: the last badge stays as the previous", {one, two}, "", two, {one}},
      {"foreign files stay", {"notes.txt", one, "app.tidewick.Tidewick.png"}, two, "", {one}},
  };
  for (const auto& [name, files, shown, previous, stale] : rows) {
    EXPECT_EQ(staleBadgeIcons(files, shown, previous), stale) << name;
  }
}

}  // namespace
}  // namespace tidewick
