#include "shell/hot_key.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

namespace tidewick {
namespace {

TEST(HotKeySourceTest, GrabOnX11ThePortalWhereItIsOffered) {
  struct Row {
    const char* name;
    DisplayKind display;
    bool grabFailed;
    std::optional<unsigned> portal;
    HotKeySource expected;
  };
  const Row rows[] = {
      {"X11 grabs", DisplayKind::X11, false, std::nullopt, HotKeySource::X11Grab},
      {"X11 grabs even with a portal", DisplayKind::X11, false, 1u, HotKeySource::X11Grab},
      {"X11 key held elsewhere: the portal", DisplayKind::X11, true, 1u, HotKeySource::Portal},
      {"X11 key held elsewhere, no portal: none", DisplayKind::X11, true, std::nullopt, HotKeySource::None},
      {"Wayland with the portal", DisplayKind::Wayland, false, 1u, HotKeySource::Portal},
      {"Wayland with a later portal version", DisplayKind::Wayland, false, 2u, HotKeySource::Portal},
      {"Wayland without the portal: none", DisplayKind::Wayland, false, std::nullopt, HotKeySource::None},
      {"Wayland, portal version 0: none", DisplayKind::Wayland, false, 0u, HotKeySource::None},
      {"Wayland never grabs", DisplayKind::Wayland, true, std::nullopt, HotKeySource::None},
      {"another display with the portal", DisplayKind::Other, false, 1u, HotKeySource::Portal},
      {"another display without: none", DisplayKind::Other, false, std::nullopt, HotKeySource::None},
  };
  for (const auto& [name, display, grabFailed, portal, expected] : rows) {
    EXPECT_EQ(hotKeySource(display, grabFailed, portal), expected) << name;
  }
}

TEST(PortalPressTimeTest, OnlyTheCompositorsClockIsPassedOn) {
  struct Row {
    const char* name;
    DisplayKind display;
    std::uint64_t timestamp;
    std::uint32_t expected;
  };
  const Row rows[] = {
      {"Wayland keeps the stamp", DisplayKind::Wayland, 123456, 123456},
      {"Wayland wraps at 32 bits", DisplayKind::Wayland, 0x100000005ull, 5},
      {"another display keeps it", DisplayKind::Other, 77, 77},
      {"X11 takes the server's now", DisplayKind::X11, 123456, 0},
  };
  for (const auto& [name, display, timestamp, expected] : rows) {
    EXPECT_EQ(portalPressTime(display, timestamp), expected) << name;
  }
}

TEST(PortalRequestPathTest, FollowsTheSendersUniqueName) {
  struct Row {
    const char* name;
    const char* uniqueName;
    const char* token;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"dots become underscores", ":1.42", "tidewick_3", "/org/freedesktop/portal/desktop/request/1_42/tidewick_3"},
      {"several dots", ":1.2.3", "t", "/org/freedesktop/portal/desktop/request/1_2_3/t"},
      {"underscores stay", ":a_b.7", "t", "/org/freedesktop/portal/desktop/request/a_b_7/t"},
      {"well-known name", "org.example.App", "t", std::nullopt},
      {"colon only", ":", "t", std::nullopt},
      {"empty", "", "t", std::nullopt},
      {"dash makes no path element", ":1-2.3", "t", std::nullopt},
      {"slash never passes", ":1/2", "t", std::nullopt},
  };
  for (const auto& [name, uniqueName, token, expected] : rows) {
    EXPECT_EQ(portalRequestPath(uniqueName, token), expected) << name;
  }
}

TEST(PortalTokenTest, TokensAreDistinctPathElements) {
  const std::string first = portalToken(1);
  const std::string second = portalToken(2);
  EXPECT_NE(first, second);
  for (const std::string& token : {first, second}) {
    for (const char c : token) {
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << token;
    }
  }
}

// Each row is the reports in order: "P" a press that must toggle, "p" a press that must not, "r" a release.
TEST(HotKeyPressesTest, OneTogglePerPress) {
  struct Row {
    const char* name;
    bool releasesReported;
    const char* reports;
  };
  const Row rows[] = {
      {"a press and its release", true, "P r"},
      {"held: the repeats do not toggle", true, "P p p p p r"},
      {"after the release the next press toggles", true, "P p r P p p r P r"},
      {"quick presses, each released", true, "P r P r P r"},
      {"a release before any press changes nothing", true, "r P p r"},
      {"a release reported twice", true, "P r r P r"},
      {"a missed release costs one press", true, "P p r P"},
      {"a source without releases: every press toggles", false, "P P P P"},
      {"releases are trusted once one has come", false, "P P r P p p r P"},
  };
  for (const auto& [name, releasesReported, reports] : rows) {
    HotKeyPresses presses(releasesReported);
    std::string seen;
    for (const char* c = reports; *c; ++c) {
      if (*c == ' ') {
        seen += ' ';
      } else if (*c == 'r') {
        presses.released();
        seen += 'r';
      } else {
        seen += presses.pressed() ? 'P' : 'p';
      }
    }
    EXPECT_EQ(seen, reports) << name;
  }
}

}  // namespace
}  // namespace tidewick
