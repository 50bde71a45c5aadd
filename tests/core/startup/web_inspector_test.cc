#include "startup/web_inspector.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tidewick {
namespace {

// Off unless asked for: the switch set to anything but "" or "0".
TEST(WebInspectorWantedTest, OnlyWhenTheSwitchIsSet) {
  struct Row {
    const char* name;
    std::optional<std::string> userSwitch;
    bool expected;
  };
  const Row rows[] = {
      {"not set", std::nullopt, false}, {"set empty", "", false},         {"set to 0", "0", false},
      {"set to 1", "1", true},          {"any other value", "yes", true}, {"00 is not 0", "00", true},
  };
  for (const auto& [name, userSwitch, expected] : rows) {
    EXPECT_EQ(webInspectorWanted(userSwitch), expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
