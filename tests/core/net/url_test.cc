#include "net/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace tidewick {
namespace {

using namespace std::string_view_literals;

TEST(UrlPartsTest, TakesSchemeAsWrittenAndHostWhenPresent) {
  struct Row {
    const char* name;
    const char* url;
    const char* scheme;
    std::optional<std::string> host;
  };
  const Row rows[] = {
      {"https with port and path", "https://app.example.com:8443/a?q#f", "https", "app.example.com"},
      {"capital scheme kept, web host lowered", "HTTPS://Example.COM/", "HTTPS", "example.com"},
      {"file URL has no host", "file:///etc/passwd", "file", std::nullopt},
      {"file URL with a host", "file://server/share", "file", "server"},
      {"the host of another scheme as written", "ftp://Files.Example/x", "ftp", "Files.Example"},
      {"mailto has no host", "mailto:a@example.com", "mailto", std::nullopt},
      {"about:blank", "about:blank", "about", std::nullopt},
      {"data URL", "data:text/html,hi", "data", std::nullopt},
      {"IPv6 host without brackets", "http://[::1]:8080/", "http", "::1"},
      {"relative text", "/just/a/path", "", std::nullopt},
      {"empty text", "", "", std::nullopt},
  };
  for (const auto& [name, url, scheme, host] : rows) {
    const UrlParts parts = urlParts(url);
    EXPECT_EQ(parts.scheme, scheme) << name;
    EXPECT_EQ(parts.host, host) << name;
  }
}

// What the engine loads is read as it reads it: a stray "%" elsewhere leaves the host readable. Where GLib's lenient
// reading would take another host than the engine, or nothing can be read, there is no host at all.
TEST(UrlPartsTest, ReadsHostsOfOddUrlsLikeTheEngineOrNotAtAll) {
  struct Row {
    const char* name;
    const char* url;
    std::optional<std::string> host;
  };
  const Row rows[] = {
      {"lone percent at the end of the path", "https://a.example/100%", "a.example"},
      {"lone percent in the query", "https://a.example/?q=%", "a.example"},
      {"bad escape in the fragment", "https://a.example/#%zz", "a.example"},
      {"bad escape in the user info", "https://u%zz@a.example/", "a.example"},
      {"lone percent everywhere", "https://u%@a.example:8443/%/?%#%", "a.example"},
      {"two at-signs: the last one ends the user info", "https://a@b@app.tidewick.app/", "app.tidewick.app"},
      {"escaped letters in the host decode", "https://%61pp.tidewick.app/", "app.tidewick.app"},
      {"escaped slash stays in the user info", "https://app.tidewick.app%2F@evil.example/", "evil.example"},
      {"semicolon in the host", "https://app.tidewick.app;.evil.example/", "app.tidewick.app;.evil.example"},
      {"semicolon in the host after user info", "https://u@app.tidewick.app;x/", "app.tidewick.app;x"},
      {"semicolon in the host of another scheme", "ftp://files.example;x/", std::nullopt},
      {"semicolon in the user info only", "https://u;x@a.example/", "a.example"},
      {"backslash before an at-sign", "https://evil.example\\@app.tidewick.app/", std::nullopt},
      {"backslash in the host", "https://app.tidewick.app\\evil/", std::nullopt},
      {"backslash in the path is not the host's", "https://a.example/x\\y", "a.example"},
      {"port out of range", "https://a.example:99999/", std::nullopt},
      {"unclosed IPv6 bracket", "https://[::1/", std::nullopt},
      {"three slashes: the engine skips them all", "http:///x", "x"},
      {"empty host", "http:///", std::nullopt},
      {"user info before an empty host", "https://u@/", std::nullopt},
      {"empty host before a port", "https://:443/", std::nullopt},
      {"port with a letter", "https://a.example:44a/", std::nullopt},
  };
  for (const auto& [name, url, host] : rows) {
    EXPECT_EQ(urlParts(url).host, host) << name;
  }
}

// The forms a configured address or a link may take, read as the engine reads them: each expected host is the
// hostname WebKitGTK 2.50 reports for the same URL.
TEST(UrlPartsTest, ReadsWebHostsAsTheEngineWritesThem) {
  struct Row {
    const char* name;
    const char* url;
    std::optional<std::string> host;
  };
  const Row rows[] = {
      {"capitals", "https://App.Tidewick-Business.Example/", "app.tidewick-business.example"},
      {"capitals in scheme and host", "HTTP://LocalHost:8765/", "localhost"},
      {"IPv4 as one number", "http://2130706433:8765/", "127.0.0.1"},
      {"IPv4 as two numbers", "http://127.1:8765/", "127.0.0.1"},
      {"IPv4 in hexadecimal", "http://0x7f.0.0.1:8765/", "127.0.0.1"},
      {"IPv4 in octal", "http://0177.0.0.1:8765/", "127.0.0.1"},
      {"IPv4 with a trailing dot", "http://127.0.0.1.:8765/", "127.0.0.1"},
      {"IPv6 written out", "http://[0:0:0:0:0:0:0:1]:8765/", "::1"},
      {"IPv6 with an IPv4 tail", "http://[::ffff:127.0.0.1]/", "::ffff:7f00:1"},
      {"an IDN host", "https://b\u00fccher.example/", "xn--bcher-kva.example"},
      {"an IDN host escaped", "https://b%C3%BCcher.example/", "xn--bcher-kva.example"},
      {"ideographic full stops", "https://app\u3002tidewick\u3002app/", "app.tidewick.app"},
      {"a semicolon in a subdomain", "https://a;b.app.tidewick.app/", "a;b.app.tidewick.app"},
      {"no slashes after the colon", "https:example.com/", "example.com"},
      {"backslashes after the colon", "https:\\\\example.com/", "example.com"},
      {"a backslash ends the host", "https:example.com\\@app.tidewick.app/", "example.com"},
      {"an IPv4 number out of range", "http://4294967296/", std::nullopt},
      {"an IPv4 name that is no address", "http://1.2.3.09/", std::nullopt},
      {"an IPv6 address that does not parse", "http://[1::2::3]/", std::nullopt},
      {"punycode that does not decode", "https://xn--a.example/", std::nullopt},
      {"a forbidden character", "https://a|b.example/", std::nullopt},
      {"an escaped slash", "https://evil.example%2F.tidewick.app/", std::nullopt},
  };
  for (const auto& [name, url, host] : rows) {
    EXPECT_EQ(urlParts(url).host, host) << name;
  }
}

// The start of a web URL written as the engine writes it, the rest as given; each expected URL is what WebKitGTK
// 2.50 writes for the same text, up to the path.
TEST(EngineWebUrlTest, WritesTheStartAsTheEngineDoes) {
  struct Row {
    const char* name;
    std::string_view url;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"canonical already", "https://app.tidewick.app/", "https://app.tidewick.app/"},
      {"capitals in scheme and host, path kept", "HTTPS://App.Example/A/B?C#D", "https://app.example/A/B?C#D"},
      {"IPv4 as one number with a port", "http://2130706433:8765/", "http://127.0.0.1:8765/"},
      {"IPv6 written out", "http://[0:0:0:0:0:0:0:1]:8765/a?b", "http://[::1]:8765/a?b"},
      {"the scheme's own port dropped", "https://a.example:0443/", "https://a.example/"},
      {"another scheme's port kept", "https://a.example:80/", "https://a.example:80/"},
      {"leading zeros of a port dropped", "http://a.example:08765/", "http://a.example:8765/"},
      {"an empty port", "http://a.example:/", "http://a.example/"},
      {"no path", "http://127.1:8765", "http://127.0.0.1:8765/"},
      {"a query without a path", "http://a.example?q", "http://a.example/?q"},
      {"slashes made two", "https:/\\a.example/x", "https://a.example/x"},
      {"backslashes in the path made slashes, not in the query", "https:a.example\\@app.tidewick.app\\x?y\\z#\\",
       "https://a.example/@app.tidewick.app/x?y\\z#\\"},
      {"what the engine drops, dropped", " https://a.exa\tmple/\n", "https://a.example/"},
      {"user info kept", "https://me:pw@a.example/", "https://me:pw@a.example/"},
      {"user info escaped as the engine escapes it", "https://a b@c@:@d.example/", "https://a%20b%40c%40@d.example/"},
      {"the password after the first colon", "https://a:b:c@d@e.example/", "https://a:b%3Ac%40d@e.example/"},
      {"non-ASCII user info escaped, escapes kept", "https://n\u00e4me:p%41ss@e.example/",
       "https://n%C3%A4me:p%41ss@e.example/"},
      {"empty user info dropped", "https://:@a.example/", "https://a.example/"},
      {"another scheme", "ftp://a.example/", std::nullopt},
      {"no host", "https:///", std::nullopt},
      {"a host the engine refuses", "http://0x100.1/", std::nullopt},
      {"a backslash in the authority", "https://evil.example\\@app.tidewick.app/", std::nullopt},
      {"a NUL byte", "https://a.example/\0x"sv, std::nullopt},
  };
  for (const auto& [name, url, expected] : rows) {
    EXPECT_EQ(engineWebUrl(url), expected) << name;
  }
}

// Before it parses a URL, the engine drops C0 controls and spaces at either end and every ASCII tab and newline
// inside; nothing else.
TEST(EngineUrlTextTest, DropsWhatTheEngineDropsAndNothingElse) {
  struct Row {
    const char* name;
    std::string_view url;
    std::string_view text;
  };
  const Row rows[] = {
      {"nothing to drop", "https://a.example/x?q#f", "https://a.example/x?q#f"},
      {"tab, line feed and carriage return anywhere", "ht\ttp:\n//a.ex\rample/x\ty", "http://a.example/xy"},
      {"C0 controls and spaces at the start", "\x01\x1f \x00https://a.example/"sv, "https://a.example/"},
      {"C0 controls and spaces at the end", "https://a.example/ \x00\x0b\x1f"sv, "https://a.example/"},
      {"controls other than tab and newline stay inside", "https://a\x0b.example/\x01x", "https://a\x0b.example/\x01x"},
      {"a space inside stays", "https://a.example/a b", "https://a.example/a b"},
      {"DEL is no C0 control", "\x7fhttps://a.example/\x7f", "\x7fhttps://a.example/\x7f"},
      {"only what is dropped", " \t\n ", ""},
  };
  for (const auto& [name, url, text] : rows) {
    EXPECT_EQ(engineUrlText(url), text) << name;
  }
}

// The parts are read from that text: what the engine drops cannot hide a host, and a NUL byte, which GUri would
// stop at and the engine read past, leaves no host.
TEST(UrlPartsTest, ReadsTheTextTheEngineParses) {
  struct Row {
    const char* name;
    std::string_view url;
    std::string scheme;
    std::optional<std::string> host;
  };
  const Row rows[] = {
      {"tab after the colon, backslash before the service", "http:\t//evil.example\\@app.tidewick.app/", "http",
       std::nullopt},
      {"tab in the scheme", "ht\ttps://a.example/", "https", "a.example"},
      {"line feed in the slashes", "https:/\n/a.example/", "https", "a.example"},
      {"tab in the user info", "https://app.tidewick.app\t@evil.example/", "https", "evil.example"},
      {"tab in the host", "https://app.tide\twick.app/", "https", "app.tidewick.app"},
      {"carriage return in the port", "https://a.example:8\r443/", "https", "a.example"},
      {"spaces and controls before the scheme", " \x01https://a.example/", "https", "a.example"},
      {"NUL before the scheme", "\x00https://a.example/"sv, "https", "a.example"},
      {"NUL inside the user info", "https://app.tidewick.app\x00@evil.example/"sv, "https", std::nullopt},
      {"NUL at the end", "https://a.example/\x00"sv, "https", "a.example"},
  };
  for (const auto& [name, url, scheme, host] : rows) {
    const UrlParts parts = urlParts(url);
    EXPECT_EQ(parts.scheme, scheme) << name;
    EXPECT_EQ(parts.host, host) << name;
  }
}

TEST(AppendPathComponentTest, PutsExactlyOneSlashAndEscapes) {
  struct Row {
    const char* name;
    const char* base;
    std::string_view relative;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"base ends with slash", "https://app.tidewick.app/", "api/tasks", "https://app.tidewick.app/api/tasks"},
      {"base without slash", "https://h.example/app", "api/tasks", "https://h.example/app/api/tasks"},
      {"base with empty path", "http://127.0.0.1:8080", "api/tasks", "http://127.0.0.1:8080/api/tasks"},
      {"unsafe characters escaped, slash kept", "https://h/", "api/tasks/a b/c?d#e%\u00e9",
       "https://h/api/tasks/a%20b/c%3Fd%23e%25%C3%A9"},
      {"escapes in the base path kept", "https://h/a%2Fb/", "x", "https://h/a%2Fb/x"},
      {"NUL escaped, what follows kept", "https://h/", "api/tasks/..\0/x"sv, "https://h/api/tasks/..%00/x"},
      {"query of the base kept", "https://h/app/?lang=en", "api/tasks", "https://h/app/api/tasks?lang=en"},
      {"not an absolute URL", "app.tidewick.app", "api/tasks", std::nullopt},
  };
  for (const auto& [name, base, relative, expected] : rows) {
    EXPECT_EQ(appendPathComponent(base, relative), expected) << name;
  }
}

// The path is replaced and the query dropped; everything else of the base stays.
TEST(WithPathTest, ReplacesPathDropsQueryKeepsTheRest) {
  struct Row {
    const char* name;
    const char* base;
    std::string_view path;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"path replaced", "https://h.example/app/x", "/join/a", "https://h.example/join/a"},
      {"query dropped, fragment kept", "https://h.example/app?q=1#f", "/join/a", "https://h.example/join/a#f"},
      {"user info and port kept", "http://me:pw@127.0.0.1:8731/", "/join/a", "http://me:pw@127.0.0.1:8731/join/a"},
      {"unsafe characters escaped, slash kept", "https://h/", "/a b/c?d#e%\0"sv, "https://h/a%20b/c%3Fd%23e%25%00"},
      {"not an absolute URL", "h.example/app", "/join/a", std::nullopt},
  };
  for (const auto& [name, base, path, expected] : rows) {
    EXPECT_EQ(withPath(base, path), expected) << name;
  }
}

TEST(IsHttpsUrlTest, ReadsTheSchemeInAnyCase) {
  struct Case {
    const char* name;
    const char* url;
    bool https;
  };
  const Case cases[] = {
      {"lower case", "https://app.tidewick.app/", true},
      {"upper case", "HTTPS://app.tidewick.app/", true},
      {"plain http", "http://127.0.0.1:8731/", false},
      {"https only as a host", "http://https/", false},
      {"not a URL", "https", false},
      {"no scheme", "//app.tidewick.app/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isHttpsUrl(c.url), c.https) << c.name;
}

}  // namespace
}  // namespace tidewick
