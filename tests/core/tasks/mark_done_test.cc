#include "tasks/mark_done.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tidewick {
namespace {

using namespace std::string_view_literals;

// URL: home + "api/tasks/" + id as path components, exactly one "/" after the home path, unsafe characters escaped,
// a "/" in the id kept as a separator, the home's query kept; nothing when home is not an absolute URL.
TEST(MarkDoneTest, PostsToTheTaskPath) {
  struct Row {
    const char* name;
    const char* home;
    std::string_view id;
    std::optional<std::string> url;
  };
  const Row rows[] = {
      {"home ending in slash", "https://app.tidewick.app/", "42", "https://app.tidewick.app/api/tasks/42"},
      {"home path without slash", "https://h.example/app", "42", "https://h.example/app/api/tasks/42"},
      {"home with port and no path", "http://127.0.0.1:8731", "7", "http://127.0.0.1:8731/api/tasks/7"},
      {"id escaped, slash kept", "https://h/", "a b/c?d#e%", "https://h/api/tasks/a%20b/c%3Fd%23e%25"},
      {"non-ASCII id escaped", "https://h/", "t\u00e2che", "https://h/api/tasks/t%C3%A2che"},
      {"empty id", "https://h/", "", std::nullopt},
      {"dot-dot segments", "https://h/", "../../signin", std::nullopt},
      {"dot-dot in the middle", "https://h/", "a/../../b", std::nullopt},
      {"single dot", "https://h/", ".", std::nullopt},
      {"dot segment at the end", "https://h/", "a/.", std::nullopt},
      {"dot-dot at the end", "https://h/", "a/..", std::nullopt},
      {"three dots are a name", "https://h/", "...", "https://h/api/tasks/..."},
      {"dots inside a name", "https://h/", "a..b/.c", "https://h/api/tasks/a..b/.c"},
      {"escaped dot-dot stays data", "https://h/", "%2e%2E/x", "https://h/api/tasks/%252e%252E/x"},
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

// What goes on the wire is what libsoup makes of the URL: it drops dot segments and decodes escaped dots as it
// parses. Whatever the id, the request libsoup builds goes to HOME + "api/tasks/" + the escaped id, or none is built.
TEST(MarkDoneTest, TheUrlLibsoupSendsStaysUnderTheTaskPath) {
  struct Row {
    const char* name;
    const char* home;
    std::string_view id;
    std::optional<std::string> sent;
  };
  const Row rows[] = {
      {"plain id", "https://app.tidewick.app/", "42", "https://app.tidewick.app/api/tasks/42"},
      {"home with a path", "http://127.0.0.1:8731/app/", "7", "http://127.0.0.1:8731/app/api/tasks/7"},
      {"slash in the id", "https://h.example/", "t/42", "https://h.example/api/tasks/t/42"},
      {"escaped forms", "https://h.example/", "a b?#%", "https://h.example/api/tasks/a%20b%3F%23%25"},
      {"escaped dot-dot", "https://h.example/", "%2e%2e/%2E", "https://h.example/api/tasks/%252e%252e/%252E"},
      {"dots inside names", "https://h.example/", "...a/..b", "https://h.example/api/tasks/...a/..b"},
      {"climbing out", "https://h.example/", "../../signin", std::nullopt},
      {"climbing out from inside", "https://h.example/app/", "a/../../b", std::nullopt},
      {"staying put", "https://h.example/", ".", std::nullopt},
      {"empty id", "https://h.example/", "", std::nullopt},
      // An id may hold a NUL (escaped in the JSON); the URL keeps every byte of it.
      {"dot-dot before a NUL", "https://h.example/", "..\0"sv, "https://h.example/api/tasks/..%00"},
      {"dot-dot after a NUL", "https://h.example/", "a\0/../../signin"sv, std::nullopt},
  };
  for (const auto& [name, home, id, sent] : rows) {
    const std::optional<HttpRequest> request = markDoneRequest(home, id, "s=1");
    ASSERT_EQ(request.has_value(), sent.has_value()) << name;
    if (!request) continue;
    SoupMessage* message = soup_message_new(request->method.c_str(), request->url.c_str());
    ASSERT_NE(message, nullptr) << name;
    char* wire = g_uri_to_string(soup_message_get_uri(message));
    EXPECT_EQ(std::string(wire), *sent) << name;
    g_free(wire);
    g_object_unref(message);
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
