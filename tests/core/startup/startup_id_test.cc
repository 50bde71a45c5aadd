/*
 * Table tests for two choices made on strings alone: which startup id to use when a launcher gives
 * an id, a token or both, and which tray tokens to keep. Rows hold the inputs beside the expected
 * answer, and a failure prints the row's name. An answer of nullopt means there is nothing to pass
 * on.
 */
#include "startup/startup_id.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace tidewick {
namespace {

TEST(StartupIdTest, TakesTheLaunchersIdOrActivationToken) {
  struct Row {
    const char* name;
    std::optional<std::string_view> startupId;
    std::optional<std::string_view> token;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"neither", std::nullopt, std::nullopt, std::nullopt},
      {"X11 launcher", "launcher-1_TIME42", std::nullopt, "launcher-1_TIME42"},
      {"Wayland launcher: the token alone", std::nullopt, "wl-token", "wl-token"},
      {"both given: the token", "launcher-1_TIME42", "wl-token", "wl-token"},
      {"empty token: the id", "launcher-1_TIME42", "", "launcher-1_TIME42"},
      {"empty id: the token", "", "wl-token", "wl-token"},
      {"both empty", "", "", std::nullopt},
  };
  for (const auto& [name, id, token, expected] : rows) {
    EXPECT_EQ(startupId(id, token), expected) << name;
  }
}

// A tray host's token is passed on as it came, unless no compositor could be handed it.
TEST(TrayActivationTokenTest, KeepsWhatACompositorCanTake) {
  struct Row {
    const char* name;
    std::string given;
    std::optional<std::string> expected;
  };
  // The limit is inclusive, so rows stand on both sides of it; they are built from the constant
  // and follow it if it changes.
  const Row rows[] = {
      {"KWin's token", "kwin-2", "kwin-2"},
      {"an empty token", "", std::nullopt},
      {"the longest kept", std::string(kMaxActivationTokenBytes, 't'), std::string(kMaxActivationTokenBytes, 't')},
      {"one byte longer", std::string(kMaxActivationTokenBytes + 1, 't'), std::nullopt},
  };
  for (const auto& [name, given, expected] : rows) {
    EXPECT_EQ(trayActivationToken(given), expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
