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
    std::optional<std::string> expected;
  };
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
  const std::string defaultHome(kDefaultBaseUrl);
  const std::string defaultHost(kDefaultHost);
  const Row rows[] = {
      {"no entry", std::nullopt, {defaultHome, defaultHost}},
      {"https URL of another host",
       "https://tasks.example.org/app/",
       {"https://tasks.example.org/app/", "tasks.example.org"}},
      {"loopback with port", "http://127.0.0.1:8731/", {"http://127.0.0.1:8731/", "127.0.0.1"}},
      {"host kept exactly as written", "https://Example.COM/", {"https://Example.COM/", "Example.COM"}},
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
      {"https URL with its host cut short", "https://tasks.example.org;x/", {defaultHome, defaultHost}},
      {"http URL with an empty host", "http:///app/", {defaultHome, defaultHost}},
      {"capital scheme with its host cut short", "HTTPS://tasks.example.org;x/", {defaultHome, defaultHost}},
      {"lone percent is no URL for the requests", "https://tasks.example.org/100%", {defaultHome, defaultHost}},
  };
  for (const auto& [name, configured, expected] : rows) {
    const ServiceAddress got = resolveServiceAddress(configured);
    EXPECT_EQ(got.home, expected.home) << name;
    EXPECT_EQ(got.host, expected.host) << name;
  }
}

TEST(ResolveServiceAddressTest, DefaultsAgreeWithEachOther) {
  // The default host is the default URL's host, and the service domain is that host without its first label.
  EXPECT_EQ(resolveServiceAddress(std::nullopt).host, kDefaultHost);
  const std::string host(kDefaultHost);
  EXPECT_EQ(host.substr(host.find('.') + 1), kServiceDomain);
}

}  // namespace
}  // namespace tidewick
