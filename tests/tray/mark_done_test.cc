#include "tray/mark_done.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tidewick {
namespace {

// URL: home + "api/tasks/" + id as path components, exactly one "/" after the home path, unsafe characters escaped,
// a "/" in the id kept as a separator, the home's query kept; nothing when home is not an absolute URL.
TEST(MarkDoneTest, PostsToTheTaskPath) {
  struct Row {
    const char* name;
    const char* home;
    const char* id;
    std::optional<std::string> url;
  };
  const Row rows[] = {
      {"home ending in slash", "https://app.tidewick.app/", "42", "https://app.tidewick.app/api/tasks/42"},
      {"home path without slash", "https://h.example/app", "42", "https://h.example/app/api/tasks/42"},
      {"home with port and no path", "http://127.0.0.1:8731", "7", "http://127.0.0.1:8731/api/tasks/7"},
      {"id escaped, slash kept", "https://h/", "a b/c?d#e%", "https://h/api/tasks/a%20b/c%3Fd%23e%25"},
      {"non-ASCII id escaped", "https://h/", "t\u00e2che", "https://h/api/tasks/t%C3%A2che"},
      {"empty id", "https://h/", "", "https://h/api/tasks/"},
      {"home not absolute", "app.tidewick.app", "42", std::nullopt},
      {"empty home", "", "42", std::nullopt},
  };
  for (const auto& [name, home, id, url] : rows) {
    const std::optional<HttpRequest> request = markDoneRequest(home, id, "s=1");
    ASSERT_EQ(request.has_value(), url.has_value()) << name;
    if (request) {
      EXPECT_EQ(request->url, *url) << name;
    }
  }
}

// Exactly three headers in this order, the Cookie one even when empty; a fixed compact body; 60 s timeout.
TEST(MarkDoneTest, SendsFixedHeadersAndBody) {
  struct Row {
    const char* name;
    const char* cookie;
  };
  const Row rows[] = {
      {"session cookies", "session=abc; theme=dark"},
      {"no service cookies", ""},
  };
  for (const auto& [name, cookie] : rows) {
    const std::optional<HttpRequest> request = markDoneRequest("https://app.tidewick.app/", "42", cookie);
    ASSERT_TRUE(request.has_value()) << name;
    EXPECT_EQ(request->method, "POST") << name;
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"Cookie", cookie}, {"X-Vesk", "1"}, {"Content-Type", "application/json"}};
    EXPECT_EQ(request->headers, headers) << name;
    EXPECT_EQ(request->body, R"({"kind":"status","value":"Done"})") << name;
    EXPECT_EQ(request->timeoutSeconds, 60) << name;
    EXPECT_EQ(request->maxBodyBytes, 0u) << name << ": only the status is read";
  }
}

}  // namespace
}  // namespace tidewick
