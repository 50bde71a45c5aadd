/*
 * Checks how the text of a JSON configuration document becomes the address of the service.
 * configuredBaseUrl reduces the document to an optional string, and resolveServiceAddress turns
 * such an optional into a home URL paired with a host. Input that is refused becomes nullopt in
 * the first step and the built-in default pair in the second. Rows share no state, so they can be
 * added or reordered freely, and a failure prints the row's name.
 */
#include "shell/service_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tidewick {
namespace {

// Only a text entry counts; everything else reads as no entry.
TEST(ConfiguredBaseUrlTest, ReadsTextEntryOnly) {
  struct Row {
    const char* name;
    const char* infoJson;
    // An entry holding empty text and a missing entry are different results here: the first is an
    // engaged optional around "", the second is nullopt. Both resolve to the default address later
    // on.
    std::optional<std::string> expected;
  };
  // The malformed row lacks its closing brace although the entry itself is complete, so a document
  // has to parse as a whole before anything is taken from it.
  const Row rows[] = {
      {"text entry", R"({"TidewickURL": "http://127.0.0.1:8080/"})", "http://127.0.0.1:8080/"},
      {"empty text is still text", R"({"TidewickURL": ""})", ""},
      {"other members ignored", R"({"Name": 1, "TidewickURL": "https://x.example/"})", "https://x.example/"},
      {"no entry", R"({})", std::nullopt},
      {"entry name is case-sensitive", R"({"tidewickurl": "https://x.example/"})", std::nullopt},
      {"number", R"({"TidewickURL": 42})", std::nullopt},
      {"flag", R"({"TidewickURL": true})", std::nullopt},
      {"array", R"({"TidewickURL": ["https://x.example/"]})", std::nullopt},
      {"null", R"({"TidewickURL": null})", std::nullopt},
      {"not an object", R"(["TidewickURL"])", std::nullopt},
      {"malformed document", R"({"TidewickURL": "https://x.example/")", std::nullopt},
      {"empty file", "", std::nullopt},
  };
  for (const auto& [name, infoJson, expected] : rows) {
    EXPECT_EQ(configuredBaseUrl(infoJson), expected) << name;
  }
}

TEST(ResolveServiceAddressTest, FallsBackWhereTheEntryGivesNoAddress) {
  struct Row {
    const char* name;
    std::optional<std::string> configured;
    ServiceAddress expected;
  };
  // Expected values are built from the header's constants, so a change of the default address
  // needs no edit in this table.
  const std::string defaultHome(kDefaultBaseUrl);
  const std::string defaultHost(kDefaultHost);
  // In the backslash row the literal holds a single backslash before the @. A reader that takes it
  // for a slash finds the host tasks.example.org, one that takes it for user information finds
  // evil.example; with two possible hosts the row expects the defaults.
  const Row rows[] = {
      {"no entry", std::nullopt, {defaultHome, defaultHost}},
      {"https URL of another host",
       "https://tasks.example.org/app/",
       {"https://tasks.example.org/app/", "tasks.example.org"}},
      {"loopback with port", "http://127.0.0.1:8731/", {"http://127.0.0.1:8731/", "127.0.0.1"}},
      {"scheme and host written as the engine writes them",
       "HTTPS://Example.COM/",
       {"https://example.com/", "example.com"}},
      {"URL without host keeps HOME",
       "file:///srv/tidewick/index.html",
       {"file:///srv/tidewick/index.html", defaultHost}},
      {"empty text is no URL", "", {defaultHome, defaultHost}},
      {"read as the engine reads it: spaces around, a tab and a line break inside",
       " https://tasks.exam\tple.org/a\npp/\n",
       {"https://tasks.example.org/app/", "tasks.example.org"}},
      {"bare host name is no URL", "app.example.org", {defaultHome, defaultHost}},
      {"relative path is no URL", "/app/", {defaultHome, defaultHost}},
      // A web address whose host cannot be read would be sent the default host's cookies: none of it is used.
      {"http URL with an empty host", "http:///", {defaultHome, defaultHost}},
      {"https URL with only a port", "https://:8443/", {defaultHome, defaultHost}},
      {"backslash before another host", "https://tasks.example.org\\@evil.example/", {defaultHome, defaultHost}},
      {"lone percent is no URL for the requests", "https://tasks.example.org/100%", {defaultHome, defaultHost}},
  };
  for (const auto& [name, configured, expected] : rows) {
    // Home and host are compared separately, so a row that mixes a configured home with the
    // default host is checked on both sides.
    const ServiceAddress got = resolveServiceAddress(configured);
    EXPECT_EQ(got.home, expected.home) << name;
    EXPECT_EQ(got.host, expected.host) << name;
  }
}

// The address is read as the engine reads it, so that HOST is the host the engine reports for the service's pages;
// each expected HOME starts as WebKitGTK 2.50 writes the same URL.
TEST(ResolveServiceAddressTest, ReadsTheAddressAsTheEngineDoes) {
  struct Row {
    const char* name;
    std::string configured;
    ServiceAddress expected;
  };
  const std::string defaultHome(kDefaultBaseUrl);
  const std::string defaultHost(kDefaultHost);
  const Row rows[] = {
      {"capitals in the host",
       "https://App.Tidewick-Business.Example/",
       {"https://app.tidewick-business.example/", "app.tidewick-business.example"}},
      {"IPv4 as one number", "http://2130706433:8765/", {"http://127.0.0.1:8765/", "127.0.0.1"}},
      {"IPv4 as two numbers", "http://127.1:8765/", {"http://127.0.0.1:8765/", "127.0.0.1"}},
      {"IPv4 in hexadecimal", "http://0x7f.0.0.1:8765/", {"http://127.0.0.1:8765/", "127.0.0.1"}},
      {"IPv4 in octal", "http://0177.0.0.1:8765/", {"http://127.0.0.1:8765/", "127.0.0.1"}},
      {"IPv6 written out", "http://[0:0:0:0:0:0:0:1]:8765/", {"http://[::1]:8765/", "::1"}},
      {"an IDN host, path kept",
       "https://b\u00fccher.example/App/",
       {"https://xn--bcher-kva.example/App/", "xn--bcher-kva.example"}},
      {"a semicolon stays in the host",
       "https://tasks.example.org;x/",
       {"https://tasks.example.org;x/", "tasks.example.org;x"}},
      {"a semicolon with a capital scheme",
       "HTTPS://tasks.example.org;x/",
       {"https://tasks.example.org;x/", "tasks.example.org;x"}},
      {"three slashes: the engine skips them", "http:///app/", {"http://app/", "app"}},
      {"no slashes", "https:tasks.example.org/app/", {"https://tasks.example.org/app/", "tasks.example.org"}},
      {"the scheme's own port dropped",
       "https://tasks.example.org:443/",
       {"https://tasks.example.org/", "tasks.example.org"}},
      {"no path", "http://127.1:8765", {"http://127.0.0.1:8765/", "127.0.0.1"}},
      // Hosts the engine refuses.
      {"IPv4 number out of range", "http://4294967296:8765/", {defaultHome, defaultHost}},
      {"IPv4 name that is no address", "http://127.0.0.09:8765/", {defaultHome, defaultHost}},
      {"IPv6 address that does not parse", "http://[1::2::3]:8765/", {defaultHome, defaultHost}},
      {"punycode that does not decode", "https://xn--a.example/", {defaultHome, defaultHost}},
      {"a forbidden character", "https://tasks|example.org/", {defaultHome, defaultHost}},
  };
  for (const auto& [name, configured, expected] : rows) {
    const ServiceAddress got = resolveServiceAddress(configured);
    EXPECT_EQ(got.home, expected.home) << name;
    EXPECT_EQ(got.host, expected.host) << name;
  }
}

// Ties three constants together: changing the default URL, the default host or the service domain
// alone makes this fail.
TEST(ResolveServiceAddressTest, DefaultsAgreeWithEachOther) {
  // The default host is the default URL's host, and the service domain is that host without its first label.
  EXPECT_EQ(resolveServiceAddress(std::nullopt).host, kDefaultHost);
  // Cuts after the first dot, so a.b.c leaves b.c. Without a dot, find returns npos, adding 1
  // wraps to 0, and the whole host would be compared.
  const std::string host(kDefaultHost);
  EXPECT_EQ(host.substr(host.find('.') + 1), kServiceDomain);
}

}  // namespace
}  // namespace tidewick
