#include "tray/launcher_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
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

// The downloads' bar after each event: its values when they are worth sending, nothing when docks have them near
// enough. "+id f" is progress of download id, "-id" its end.
TEST(LauncherProgressBarTest, OneBarForTheRunningDownloads) {
  struct Step {
    std::string event;
    std::optional<LauncherProgress> sent;
  };
  struct Row {
    const char* name;
    std::vector<Step> steps;
  };
  const std::optional<LauncherProgress> none;
  const Row rows[] = {
      {"one download from start to end",
       {{"+1 0", LauncherProgress{0, true}},
        {"+1 0.5", LauncherProgress{0.5, true}},
        {"+1 1", LauncherProgress{1, true}},
        {"-1", LauncherProgress{0, false}}}},
      {"steps under a percent wait until they make one",
       {{"+1 0.2", LauncherProgress{0.2, true}},
        {"+1 0.205", none},
        {"+1 0.209", none},
        {"+1 0.21", LauncherProgress{0.21, true}}}},
      {"the last bit to the whole is sent even when small",
       {{"+1 0.995", LauncherProgress{0.995, true}}, {"+1 1", LauncherProgress{1, true}}}},
      {"two downloads: their mean",
       {{"+1 0.5", LauncherProgress{0.5, true}},
        {"+2 0.1", LauncherProgress{0.3, true}},
        {"-1", LauncherProgress{0.1, true}},
        {"-2", LauncherProgress{0, false}}}},
      {"an end of a download never seen", {{"-7", none}}},
      {"ending twice", {{"+1 0.3", LauncherProgress{0.3, true}}, {"-1", LauncherProgress{0, false}}, {"-1", none}}},
      {"estimates out of range are held in it",
       {{"+1 -3", LauncherProgress{0, true}}, {"+1 nan", none}, {"+1 7", LauncherProgress{1, true}}}},
  };
  for (const Row& row : rows) {
    LauncherProgressBar bar;
    for (const Step& step : row.steps) {
      std::optional<LauncherProgress> sent;
      const std::uint64_t id = std::stoull(step.event.substr(1));
      if (step.event[0] == '+') {
        sent = bar.progressed(id, std::stod(step.event.substr(step.event.find(' ') + 1)));
      } else {
        sent = bar.ended(id);
      }
      ASSERT_EQ(sent.has_value(), step.sent.has_value()) << row.name << ": " << step.event;
      if (!sent) continue;
      EXPECT_NEAR(sent->progress, step.sent->progress, 1e-9) << row.name << ": " << step.event;
      EXPECT_EQ(sent->progressVisible, step.sent->progressVisible) << row.name << ": " << step.event;
      EXPECT_EQ(bar.current(), *sent) << row.name << ": what a query answers";
    }
  }
}

}  // namespace
}  // namespace tidewick
