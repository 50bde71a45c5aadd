/*
 * Checks the Cookie header built for the service's host from a list of cookie records. The first
 * test holds one cookie and varies its domain, to see which cookies belong to the host; the second
 * holds whole lists, to see how the chosen pairs are joined and when secure ones are left out. An
 * empty header means that no cookie was chosen.
 */
#include "tasks/cookie_header.h"

#include <gtest/gtest.h>

#include <vector>

namespace tidewick {
namespace {

constexpr const char* kHost = "app.tidewick.app";

// A cookie is the service's when the host equals its domain (dots at either end removed) or lies under it at a
// full stop; the comparison is exact.
TEST(CookieHeaderTest, ChoosesCookiesOfTheHostAndItsParents) {
  struct Row {
    const char* name;
    const char* domain;
    bool sent;
    // Rows that leave this out get kHost, so only those about a host with a final dot name one.
    const char* host = kHost;
  };
  // For wick.app the host ends in the same letters, but the character before them is the e of
  // tidewick, not a full stop, so it is refused. tidewick.app. loses its end dot, then matches
  // behind a full stop and is sent. The relation goes one way: api.app.tidewick.app lies below the
  // host and is left out.
  const Row rows[] = {
      {"host-only cookie", "app.tidewick.app", true},
      {"domain cookie of the host", ".app.tidewick.app", true},
      {"parent with leading dot", ".tidewick.app", true},
      {"parent without dot", "tidewick.app", true},
      {"parent with trailing dot", "tidewick.app.", true},
      {"parent with dots at both ends", "..tidewick.app..", true},
      {"top-level label", ".app", true},
      {"sibling host", "other.tidewick.app", false},
      {"subdomain of the host", "api.app.tidewick.app", false},
      {"subdomain of the host with dot", ".api.app.tidewick.app", false},
      {"same tail without a dot before it", "wick.app", false},
      {"same tail mid-label with dot", ".ewick.app", false},
      {"different letter case", "App.Tidewick.App", false},
      {"other site", "tidewick.com", false},
      {"empty domain", "", false},
      {"only a dot", ".", false},
      {"only dots", "...", false},
      // A domain of nothing but dots must not claim every host written with a final dot.
      {"only a dot, host with final dot", ".", false, "app.tidewick.app."},
      {"empty domain, host with final dot", "", false, "app.tidewick.app."},
  };
  for (const auto& [name, domain, sent, host] : rows) {
    // The secure field is left at false and https is true, so the domain alone decides.
    const std::vector<CookieRecord> cookies = {{"sid", "42", domain}};
    EXPECT_EQ(sessionCookieHeader(cookies, host, true), sent ? "sid=42" : "") << name;
  }
}

TEST(CookieHeaderTest, JoinsPairsInStoreOrderAsStored) {
  struct Row {
    const char* name;
    std::vector<CookieRecord> cookies;
    bool https;
    const char* header;
  };
  // Values are not escaped, quoted or trimmed, and a pair with nothing in it still gives =, so the
  // header is empty only when no cookie passes.
  const Row rows[] = {
      {"empty store", {}, true, ""},
      {"no service cookie", {{"a", "1", "example.com"}, {"b", "2", "other.tidewick.app"}}, true, ""},
      {"two cookies", {{"a", "1", kHost}, {"b", "2", ".tidewick.app"}}, true, "a=1; b=2"},
      {"store order, not name order", {{"z", "1", kHost}, {"a", "2", kHost}, {"m", "3", kHost}}, true, "z=1; a=2; m=3"},
      {"same name twice, both in order",
       {{"sid", "old", ".tidewick.app"}, {"sid", "new", kHost}},
       true,
       "sid=old; sid=new"},
      {"foreign cookies in between leave no gap",
       {{"x", "0", "example.com"}, {"a", "1", kHost}, {"y", "0", "sub.app.tidewick.app"}, {"b", "2", kHost}},
       true,
       "a=1; b=2"},
      {"value kept verbatim", {{"t", " a \"b\"=c; ", kHost}}, true, "t= a \"b\"=c; "},
      {"empty name and value", {{"", "", kHost}}, true, "="},
      {"secure cookie kept over https", {{"a", "1", kHost, true}, {"b", "2", kHost}}, true, "a=1; b=2"},
      {"secure cookie left out over http", {{"a", "1", kHost, true}, {"b", "2", kHost}}, false, "b=2"},
      {"only secure cookies over http", {{"a", "1", kHost, true}}, false, ""},
      {"plain cookie sent over http", {{"a", "1", kHost}}, false, "a=1"},
  };
  for (const auto& [name, cookies, https, header] : rows) {
    EXPECT_EQ(sessionCookieHeader(cookies, kHost, https), header) << name;
  }
}

}  // namespace
}  // namespace tidewick
