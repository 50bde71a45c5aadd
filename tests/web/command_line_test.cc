/*
 * Tables of argument lists, program name first, checked against two functions that must agree:
 * snapshotPath picks the value after the snapshot switch, and applicationArguments drops that
 * switch together with its value. An argument one of them takes as a value must therefore not
 * survive in the other's result.
 */
#include "web/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tidewick {
namespace {

using Args = std::vector<std::string>;

TEST(SnapshotPathTest, TakesTheArgumentAfterTheFirstSwitch) {
  struct Row {
    const char* name;
    Args args;
    std::optional<std::string> path;
  };
  // A switch in last place has nothing after it and gives nullopt, not an empty string. The value
  // is taken whatever it looks like, so a name that starts with dashes is still a path.
  const Row rows[] = {
      {"no switch", {"tidewick"}, std::nullopt},
      {"bare file name", {"tidewick", "--snapshot", "shot.png"}, "shot.png"},
      {"switch last", {"tidewick", "--snapshot"}, std::nullopt},
      {"given twice: the first counts", {"tidewick", "--snapshot", "a.png", "--snapshot", "b.png"}, "a.png"},
      {"path starting with dashes", {"tidewick", "--snapshot", "--odd.png"}, "--odd.png"},
      {"equals form does not count", {"tidewick", "--snapshot=x.png"}, std::nullopt},
      {"letter case counts", {"tidewick", "--Snapshot", "x.png"}, std::nullopt},
      {"after a link", {"tidewick", "tidewick://join/ABCDEFGHIJ", "--snapshot", "/tmp/x.png"}, "/tmp/x.png"},
  };
  for (const auto& [name, args, path] : rows) {
    EXPECT_EQ(snapshotPath(args), path) << name;
  }
}

// GApplication fails on options it does not know, so it only sees the program and the links.
TEST(ApplicationArgumentsTest, KeepsProgramAndLinksOnly) {
  struct Row {
    const char* name;
    Args args;
    Args expected;
  };
  // With two switches, snapshotPath uses only a.png, yet both pairs go, or b.png would be left
  // over as a stray argument. An empty list stays empty, with no program name made up.
  const Row rows[] = {
      {"program only", {"tidewick"}, {"tidewick"}},
      {"snapshot removed", {"tidewick", "--snapshot", "x.png"}, {"tidewick"}},
      {"link kept", {"tidewick", "tidewick://join/ABCDEFGHIJ"}, {"tidewick", "tidewick://join/ABCDEFGHIJ"}},
      {"link after snapshot", {"tidewick", "--snapshot", "x.png", "tidewick://join/ABCDEFGHIJ"},
       {"tidewick", "tidewick://join/ABCDEFGHIJ"}},
      {"second snapshot and its value removed",
       {"tidewick", "--snapshot", "a.png", "--snapshot", "b.png"},
       {"tidewick"}},
      {"dash-led snapshot value removed", {"tidewick", "--snapshot", "--odd.png"}, {"tidewick"}},
      {"unknown option dropped", {"tidewick", "--verbose"}, {"tidewick"}},
      {"empty list", {}, {}},
  };
  for (const auto& [name, args, expected] : rows) {
    EXPECT_EQ(applicationArguments(args), expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
