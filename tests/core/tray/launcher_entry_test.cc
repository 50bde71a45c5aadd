#include "tray/launcher_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace tidewick {
namespace {

// The count is the full number of due tasks, visible exactly when it is above zero.
TEST(LauncherCountTest, CountsAndShowsOnlyDueTasks) {
  struct Row {
    const char* name;
    std::size_t due;
    LauncherCount expected;
  };
  const Row rows[] = {
      {"none: hidden", 0, {0, false}},
      {"one", 1, {1, true}},
      {"more than the menu lists", 30, {30, true}},
      {"no cap", 12345, {12345, true}},
  };
  for (const auto& [name, due, expected] : rows) {
    EXPECT_EQ(launcherCount(due), expected) << name;
  }
}

// After each publication: the values when they differ from those last sent (the first is always sent), nothing
// otherwise; what a query answers follows what was sent.
TEST(LauncherBadgeTest, SendsOnlyWhatChanged) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::size_t, std::optional<LauncherCount>>> publications;  // due count, what is sent
  };
  const Row rows[] = {
      {"the first list is sent, even with nothing due", {{0, LauncherCount{0, false}}, {0, std::nullopt}}},
      {"the same count again sends nothing", {{3, LauncherCount{3, true}}, {3, std::nullopt}, {3, std::nullopt}}},
      {"a count going down to zero hides it",
       {{2, LauncherCount{2, true}}, {1, LauncherCount{1, true}}, {0, LauncherCount{0, false}}}},
      {"a count coming back after zero", {{0, LauncherCount{0, false}}, {4, LauncherCount{4, true}}}},
      {"back to an earlier count is a change",
       {{5, LauncherCount{5, true}}, {6, LauncherCount{6, true}}, {5, LauncherCount{5, true}}}},
  };
  for (const auto& [name, publications] : rows) {
    LauncherBadge badge;
    EXPECT_EQ(badge.current(), (LauncherCount{0, false})) << name << ": before any list";
    for (std::size_t k = 0; k < publications.size(); ++k) {
      const auto& [due, sent] = publications[k];
      EXPECT_EQ(badge.published(due), sent) << name << ", list " << k + 1;
      EXPECT_EQ(badge.current(), launcherCount(due)) << name << ", list " << k + 1;
    }
  }
}

}  // namespace
}  // namespace tidewick
