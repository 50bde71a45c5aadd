#include "links/join_link.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tidewick {
namespace {

const std::string kCode = "ABCDEFGHIJ";

// A code is the whole text matching ^[A-Za-z0-9_-]{10,100}$; "$" does not accept a trailing line feed.
TEST(JoinLinkCodeTest, AcceptsTenToHundredAllowedCharacters) {
  struct Row {
    const char* name;
    std::string code;
    bool valid;
  };
  const Row rows[] = {
      {"9 characters", std::string(9, 'a'), false},
      {"10 characters", std::string(10, 'a'), true},
      {"100 characters", std::string(100, 'Z'), true},
      {"101 characters", std::string(101, 'Z'), false},
      {"every allowed kind", "AZaz09_-mM", true},
      {"empty", "", false},
      {"period", "ABCDE.FGHIJ", false},
      {"space", "ABCDE FGHIJ", false},
      {"accented letter", "ABCDEFGHIJ\u00e9", false},
      {"percent sign", "ABCDE%2EFGHIJ", false},
      {"plus sign", "ABCDE+FGHIJ", false},
      {"trailing line feed", kCode + "\n", false},
      {"line feed inside", "ABCDE\nFGHIJ", false},
      {"NUL inside", std::string("ABCDE\0FGHIJ", 11), false},
  };
  for (const auto& [name, code, valid] : rows) {
    EXPECT_EQ(isValidJoinCode(code), valid) << name;
  }
}

// The scheme is exactly "tidewick"; the parts are the host and then each path component decoded on its own, with
// empty and "/" parts dropped; the first part is "join", the second a valid code; the rest is ignored.
TEST(JoinLinkParseTest, TakesTheCodeOfJoinLinksOnly) {
  struct Row {
    const char* name;
    std::string link;
    std::optional<std::string> code;
  };
  const Row rows[] = {
      {"plain join link", "tidewick://join/" + kCode, kCode},
      {"10-character code", "tidewick://join/0123456789", "0123456789"},
      {"100-character code", "tidewick://join/" + std::string(100, 'x'), std::string(100, 'x')},
      {"9-character code", "tidewick://join/012345678", std::nullopt},
      {"101-character code", "tidewick://join/" + std::string(101, 'x'), std::nullopt},
      {"empty host", "tidewick:///join/" + kCode, kCode},
      {"doubled slashes", "tidewick://join//" + kCode + "//", kCode},
      {"empty host and doubled slashes, extra parts, query, fragment", "tidewick:///join//" + kCode + "/more?x#y",
       kCode},
      {"extra parts ignored", "tidewick://join/" + kCode + "/more/parts", kCode},
      {"query and fragment ignored", "tidewick://join/" + kCode + "?x=1&y=2#frag", kCode},
      {"escaped letters decode", "tidewick://join/%41BCDEFGHIJ", kCode},
      {"escaped slash part dropped", "tidewick://join/%2F/" + kCode, kCode},
      {"join only", "tidewick://join/", std::nullopt},
      {"join without path", "tidewick://join", std::nullopt},
      {"other first part", "tidewick://open/" + kCode, std::nullopt},
      {"first part in capitals", "tidewick://JOIN/" + kCode, std::nullopt},
      {"scheme in capitals", "TIDEWICK://join/" + kCode, std::nullopt},
      {"scheme partly in capitals", "Tidewick://join/" + kCode, std::nullopt},
      {"other scheme", "https://join/" + kCode, std::nullopt},
      {"no scheme", "join/" + kCode, std::nullopt},
      {"empty text", "", std::nullopt},
      {"period in code", "tidewick://join/ABCDE.FGHIJ", std::nullopt},
      {"escape that decodes to a period", "tidewick://join/ABCDE%2EFGHIJ", std::nullopt},
      {"raw space in code", "tidewick://join/ABCDE FGHIJ", std::nullopt},
      {"escaped space in code", "tidewick://join/ABCDE%20FGHIJ", std::nullopt},
      {"accented letter in code", "tidewick://join/" + kCode + "\u00e9", std::nullopt},
      {"escaped accented letter in code", "tidewick://join/" + kCode + "%C3%A9", std::nullopt},
      {"raw trailing line feed", "tidewick://join/" + kCode + "\n", std::nullopt},
      {"escaped trailing line feed", "tidewick://join/" + kCode + "%0A", std::nullopt},
      // "%2F" is data inside its component, never a separator.
      {"escaped slash inside code", "tidewick://join/" + kCode + "%2Fmore", std::nullopt},
      {"escaped slash after join", "tidewick:///join%2F" + kCode, std::nullopt},
      {"invalid escape", "tidewick://join/AB%zzCDEFGHIJ", std::nullopt},
      {"escaped NUL", "tidewick://join/ABCDE%00FGHIJ", std::nullopt},
      // A link is read strictly: one that cannot be read whole is no join link.
      {"lone percent after the code", "tidewick://join/" + kCode + "/100%", std::nullopt},
      {"lone percent in the query", "tidewick://join/" + kCode + "?q=%", std::nullopt},
      {"bad escape in the fragment", "tidewick://join/" + kCode + "#%zz", std::nullopt},
      {"bad escape in the user info", "tidewick://u%zz@join/" + kCode, std::nullopt},
  };
  for (const auto& [name, link, code] : rows) {
    EXPECT_EQ(joinCodeFromLink(link), code) << name;
  }
}

// The join URL is home with the path "/join/<code>" and no query; scheme, user, host, port and fragment are kept.
TEST(JoinLinkUrlTest, ReplacesPathAndDropsQuery) {
  struct Row {
    const char* name;
    const char* home;
    std::optional<std::string> url;
  };
  const Row rows[] = {
      {"home at the root", "https://app.tidewick.app/", "https://app.tidewick.app/join/" + kCode},
      {"home with path and query", "https://svc.example.com/app/?q=1", "https://svc.example.com/join/" + kCode},
      {"home with a fragment", "https://svc.example.com/app/?q=1#f", "https://svc.example.com/join/" + kCode + "#f"},
      {"home with a port", "http://127.0.0.1:8731/", "http://127.0.0.1:8731/join/" + kCode},
      {"home without path", "http://localhost:8080", "http://localhost:8080/join/" + kCode},
      {"home with user info", "https://me:pw@h.example/x", "https://me:pw@h.example/join/" + kCode},
      {"home not absolute", "app.tidewick.app", std::nullopt},
  };
  for (const auto& [name, home, url] : rows) {
    EXPECT_EQ(joinUrl(home, kCode), url) << name;
  }
}

// Only the first link of a call counts.
TEST(JoinLinkTargetTest, UsesOnlyTheFirstLink) {
  const std::string home = "https://app.tidewick.app/";
  const std::string valid = "tidewick://join/" + kCode;
  const std::string otherValid = "tidewick://join/ZYXWVUTSRQ";
  const std::string invalid = "tidewick://open/" + kCode;
  struct Row {
    const char* name;
    std::vector<std::string> links;
    std::optional<std::string> target;
  };
  const Row rows[] = {
      {"no links", {}, std::nullopt},
      {"one join link", {valid}, "https://app.tidewick.app/join/" + kCode},
      {"first of two join links", {valid, otherValid}, "https://app.tidewick.app/join/" + kCode},
      {"first valid, second not", {valid, invalid}, "https://app.tidewick.app/join/" + kCode},
      {"only the second valid", {invalid, valid}, std::nullopt},
      {"one invalid link", {invalid}, std::nullopt},
  };
  for (const auto& [name, links, target] : rows) {
    EXPECT_EQ(joinTarget(links, home), target) << name;
  }
  EXPECT_EQ(joinTarget({valid}, "not a url"), std::nullopt);
}

}  // namespace
}  // namespace tidewick
