/*
 * Checks the decisions around the global hot key: which source serves it, whether the portal must
 * bind it, what came of the binding, and how paths, tokens and press times are formed. The tests
 * hand in plain values and open no display or bus themselves. The result of isWaylandSession feeds
 * asksPortalFirst, and the same fact is an input of hotKeySource. HotKeyPresses is the one object
 * here that carries state, so its test plays reports to it in order.
 */
#include "shell/hot_key.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tidewick {
namespace {

TEST(HotKeySourceTest, GrabOnX11ThePortalWhereItIsOffered) {
  struct Row {
    const char* name;
    DisplayKind display;
    bool waylandSession;
    bool grabFailed;
    // The portal's version, or nothing where there is no portal. Version 0 must count as absent:
    // the rows with 0u end as the matching rows with nullopt do.
    std::optional<unsigned> portal;
    HotKeySource expected;
  };
  // DisplayKind::X11 covers both a real X11 session and XWayland, and waylandSession tells them
  // apart. With portal 1u and no failed grab, the first gives X11Grab and the second Portal. So
  // X11 grabs first and turns to the portal after a failure, while XWayland asks the portal first
  // and grabs only without one. The other display kinds have no grab to fall back on and end at
  // None.
  const Row rows[] = {
      {"X11 grabs", DisplayKind::X11, false, false, std::nullopt, HotKeySource::X11Grab},
      {"X11 grabs even with a portal", DisplayKind::X11, false, false, 1u, HotKeySource::X11Grab},
      {"X11 key held elsewhere: the portal", DisplayKind::X11, false, true, 1u, HotKeySource::Portal},
      {"X11 key held elsewhere, no portal: none", DisplayKind::X11, false, true, std::nullopt, HotKeySource::None},
      {"XWayland with the portal: the portal", DisplayKind::X11, true, false, 1u, HotKeySource::Portal},
      {"XWayland without the portal grabs", DisplayKind::X11, true, false, std::nullopt, HotKeySource::X11Grab},
      {"XWayland, portal version 0, grabs", DisplayKind::X11, true, false, 0u, HotKeySource::X11Grab},
      {"XWayland, grab failed, no portal: none", DisplayKind::X11, true, true, std::nullopt, HotKeySource::None},
      {"Wayland with the portal", DisplayKind::Wayland, true, false, 1u, HotKeySource::Portal},
      {"Wayland with a later portal version", DisplayKind::Wayland, true, false, 2u, HotKeySource::Portal},
      {"Wayland without the portal: none", DisplayKind::Wayland, true, false, std::nullopt, HotKeySource::None},
      {"Wayland, portal version 0: none", DisplayKind::Wayland, true, false, 0u, HotKeySource::None},
      {"Wayland never grabs", DisplayKind::Wayland, true, true, std::nullopt, HotKeySource::None},
      {"Wayland display, session type unset", DisplayKind::Wayland, false, false, 1u, HotKeySource::Portal},
      {"another display with the portal", DisplayKind::Other, false, false, 1u, HotKeySource::Portal},
      {"another display without: none", DisplayKind::Other, false, false, std::nullopt, HotKeySource::None},
  };
  for (const auto& [name, display, waylandSession, grabFailed, portal, expected] : rows) {
    EXPECT_EQ(hotKeySource(display, waylandSession, grabFailed, portal), expected) << name;
  }
}

TEST(WaylandSessionTest, EitherVariableMakesOne) {
  struct Row {
    const char* name;
    const char* waylandDisplay;
    const char* sessionType;
    bool wayland;
    // The answer expected from asksPortalFirst for an X11 display. It equals the wayland column in
    // each row, since an X11 display inside a Wayland session is XWayland, where the portal goes
    // before the grab.
    bool portalFirstOnX11;
  };
  // One sign is enough: a display name that is not empty, or the session type "wayland". Other
  // types, such as "tty", add nothing.
  const Row rows[] = {
      {"X11 session", "", "x11", false, false},
      {"nothing set", "", "", false, false},
      {"Wayland session", "wayland-0", "wayland", true, true},
      {"a display name alone", "wayland-0", "", true, true},
      {"the session type alone (display unset by GDK_BACKEND users)", "", "wayland", true, true},
      {"tty session type", "", "tty", false, false},
  };
  for (const auto& [name, waylandDisplay, sessionType, wayland, portalFirstOnX11] : rows) {
    EXPECT_EQ(isWaylandSession(waylandDisplay, sessionType), wayland) << name;
    // The inner call's own result is passed on instead of the wayland column, so the two functions
    // are checked as a pair.
    EXPECT_EQ(asksPortalFirst(DisplayKind::X11, isWaylandSession(waylandDisplay, sessionType)), portalFirstOnX11)
        << name;
    // A Wayland display asks the portal in any case, never after a grab.
    EXPECT_FALSE(asksPortalFirst(DisplayKind::Wayland, isWaylandSession(waylandDisplay, sessionType))) << name;
  }
}

TEST(PortalBindingTest, BindsOnlyWhatTheSessionLacksOrAChangedKey) {
  struct Row {
    const char* name;
    bool listed;
    bool keyChanged;
    bool forgotten;
    bool bind;
  };
  // The six rows amount to: bind when not listed, or when the key changed and the old one was not
  // forgotten. Forgetting turns the answer round only for a listed shortcut, because what the
  // session lists is then already the new key. An unlisted one is bound whatever the other two
  // flags say.
  const Row rows[] = {
      {"start, the session has it (KDE took it from CreateSession)", true, false, false, false},
      {"start, the session lacks it", false, false, false, true},
      {"key changed, the session keeps the old one", true, true, false, true},
      {"key changed, kglobalaccel forgot the old one: the session has the new", true, true, true, false},
      {"key changed, the session lacks it", false, true, false, true},
      {"key changed, forgotten, and still not listed", false, true, true, true},
  };
  for (const auto& [name, listed, keyChanged, forgotten, bind] : rows) {
    EXPECT_EQ(portalNeedsBinding(listed, keyChanged, forgotten), bind) << name;
  }
}

TEST(PortalOutcomeTest, TheDesktopsOwnKeysHaveTheLastWord) {
  struct Row {
    const char* name;
    bool listed;
    // Nothing means that there was nobody to ask, which differs from an empty list. The first lets
    // the portal's listing stand and gives Had; the second says that the desktop assigned no key
    // and gives Taken.
    std::optional<std::vector<int>> keys;
    HotKeyOutcome expected;
  };
  constexpr int kAltSpace = 0x08000020;  // Qt's Alt modifier with Key_Space
  // A zero is an empty slot, so {0} is Taken but {0, kAltSpace} is Had: the whole list must be
  // searched, not just its first entry. A shortcut that is not listed is NotBound even if the
  // desktop reports a key for it.
  const Row rows[] = {
      {"listed, nobody else to ask", true, std::nullopt, HotKeyOutcome::Had},
      {"listed, the desktop gives it the key", true, std::vector<int>{kAltSpace}, HotKeyOutcome::Had},
      {"listed, a key in a later slot", true, std::vector<int>{0, kAltSpace}, HotKeyOutcome::Had},
      {"listed, the desktop gives it none (KRunner holds it)", true, std::vector<int>{0}, HotKeyOutcome::Taken},
      {"listed, an empty list of keys", true, std::vector<int>{}, HotKeyOutcome::Taken},
      {"not listed", false, std::nullopt, HotKeyOutcome::NotBound},
      {"not listed, whatever the desktop says", false, std::vector<int>{kAltSpace}, HotKeyOutcome::NotBound},
  };
  for (const auto& [name, listed, keys, expected] : rows) {
    EXPECT_EQ(portalOutcome(listed, keys), expected) << name;
  }
}

TEST(KglobalaccelComponentPathTest, EscapesAsTheServiceDoes) {
  struct Row {
    const char* name;
    const char* component;
    std::optional<std::string> expected;
  };
  // An element of a D-Bus object path may hold only ASCII letters, digits and underscores.
  // Replacement goes byte by byte, so the two bytes of one accented letter give two underscores.
  // An empty name has no valid element to give and therefore yields nothing.
  const Row rows[] = {
      {"the session's token", "Tidewick", "/component/Tidewick"},
      {"an application id", "app.tidewick.Tidewick", "/component/app_tidewick_Tidewick"},
      {"a desktop file name", "org.kde.krunner.desktop", "/component/org_kde_krunner_desktop"},
      {"underscore and dash", "a_b-c", "/component/a_b_c"},
      {"non-ASCII bytes", "caf\xc3\xa9", "/component/caf__"},
      {"empty", "", std::nullopt},
  };
  for (const auto& [name, component, expected] : rows) {
    EXPECT_EQ(kglobalaccelComponentPath(component), expected) << name;
  }
}

TEST(PortalPressTimeTest, OnlyTheCompositorsClockIsPassedOn) {
  struct Row {
    const char* name;
    DisplayKind display;
    std::uint64_t timestamp;
    std::uint32_t expected;
  };
  // The stamp is cut to its low 32 bits: 0x100000005 is 2^32 + 5 and leaves 5. On X11 the portal's
  // stamp is dropped for 0, which X reads as the current time.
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
  // The colon is dropped and dots become underscores, so ":1.42" gives 1_42. Other characters that
  // a path cannot hold are refused, not replaced as kglobalaccelComponentPath does. The portal
  // forms the request's path by its own fixed rule, so a path that was merely made valid would be
  // one where no response arrives.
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

// The token becomes the last element of the request's path, hence the narrow set of characters.
// Two requests with the same token would share one path and could not be told apart.
TEST(PortalTokenTest, TokensAreDistinctPathElements) {
  const std::string first = portalToken(1);
  const std::string second = portalToken(2);
  EXPECT_NE(first, second);
  for (const std::string& token : {first, second}) {
    for (const char c : token) {
      // std::isalnum needs a value in the range of unsigned char; a plain char may be negative,
      // hence the cast.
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
  // In "P p r P" the second press was a real one whose predecessor's release got lost, and it is
  // taken for a repeat; the next release puts things right. Without reported releases, "P P"
  // toggles twice, but after the first release seen, "P p p" counts as one held key.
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
    // Each row needs a new object, since both the held key and the trust in releases are
    // remembered between calls.
    HotKeyPresses presses(releasesReported);
    std::string seen;
    for (const char* c = reports; *c; ++c) {
      // Blanks are copied so that the string built here lines up with the row's text and can be
      // compared whole.
      if (*c == ' ') {
        seen += ' ';
      } else if (*c == 'r') {
        presses.released();
        seen += 'r';
      } else {
        // The script's letter is not consulted for its case here: both "P" and "p" lead to one
        // call of pressed(), and the answer picks the letter. A second call for the same press
        // would count as a repeat.
        seen += presses.pressed() ? 'P' : 'p';
      }
    }
    EXPECT_EQ(seen, reports) << name;
  }
}

}  // namespace
}  // namespace tidewick
