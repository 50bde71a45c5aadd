/*
 * Tables of hosts and URLs pin down which pages belong to the service, where a navigation or a new
 * window may go, and who gets media access. The host test works on bare host text, while the page,
 * navigation and pop-up tests start from a whole URL that must first be read the way the engine
 * reads it. Several awkward URLs recur across the tables, which holds the rules to one reading of
 * the same text. The tests share only the constant service scope and keep no state between rows.
 */
#include "web/navigation_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace tidewick {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kHost = "app.tidewick.app";
constexpr std::string_view kDomain = "tidewick.app";
// Host and domain are given separately because a configured host need not lie under the domain;
// here it does, so the host would match by either one.
constexpr ServiceScope kService{kHost, kDomain};

// Exact, case-sensitive: the host itself, the domain itself, or a full label boundary before the domain.
TEST(ServiceHostTest, MatchesHostAndDomainAtLabelBoundaries) {
  struct Row {
    const char* name;
    std::string_view host;
    bool expected;
  };
  const Row rows[] = {
      {"the service host", "app.tidewick.app", true},
      {"the service domain itself", "tidewick.app", true},
      {"a sibling host", "files.tidewick.app", true},
      {"a deeper sibling", "a.b.tidewick.app", true},
      {"same letters without a dot", "eviltidewick.app", false},
      {"domain as a prefix", "tidewick.app.evil.example", false},
      {"different letter case", "App.Tidewick.App", false},
      {"leading dot only", ".tidewick.app", true},
      {"empty host", "", false},
      {"another site", "example.com", false},
  };
  for (const auto& [name, host, expected] : rows) {
    EXPECT_EQ(isServiceHost(host, kService), expected) << name;
  }
}

TEST(ServiceHostTest, ConfiguredHostOutsideTheDomainCounts) {
  // The address matches by being equal to the configured host, though it has nothing to do with
  // the domain. Hosts are compared as text and not resolved, so "localhost" stays outside even
  // where it names the same machine.
  EXPECT_TRUE(isServiceHost("127.0.0.1", {"127.0.0.1", kDomain}));
  EXPECT_FALSE(isServiceHost("localhost", {"127.0.0.1", kDomain}));
}

// Every case the navigation rule distinguishes.
TEST(NavigationRuleTest, DecidesEveryRow) {
  // The three outcomes the rows use: load in the view, refuse and hand to the desktop, or refuse
  // and do nothing. Loading and handing out at once is not among them, as the link would then open
  // twice.
  const NavigationDecision allow{true, false};
  const NavigationDecision leave{false, true};
  const NavigationDecision cancel{false, false};
  struct Row {
    const char* name;
    std::optional<std::string_view> url;
    // The frame decides how strict the rule is. Sub is allowed in every row here, even with an
    // unreadable host. None lets non-web schemes through, leaving them to the pop-up rule, but
    // still sends other sites out and cancels unreadable hosts. Main refuses schemes other than
    // http, https and about:blank, with mail links handed out.
    TargetFrame frame;
    NavigationDecision expected;
  };
  // The host is what counts, wherever the service's name appears in the URL. A semicolon is part
  // of a host, so "app.tidewick.app;.evil.example" is one host ending in another site's domain,
  // and it leaves. A newline is dropped first: "app.tidewick.app\n.evil.example" becomes
  // "app.tidewick.app.evil.example" and leaves too, while "app.tide\nwick.app" becomes the service
  // host and stays. With a backslash before "@", readers of URLs disagree whether the host comes
  // before or after it, so such a URL is neither loaded nor handed out.
  const Row rows[] = {
      {"no URL", std::nullopt, TargetFrame::Main, allow},
      {"empty URL", "", TargetFrame::None, allow},
      // Only web and mail links leave the view; no other scheme goes to the desktop or replaces the page.
      {"mail-to in the main frame goes to the mail program", "mailto:a@example.com", TargetFrame::Main, leave},
      {"mail-to in a new window is the pop-up rule's", "mailto:a@example.com", TargetFrame::None, allow},
      {"mail-to in a frame stays the engine's", "mailto:a@example.com", TargetFrame::Sub, allow},
      {"about:blank in the main frame", "about:blank", TargetFrame::Main, allow},
      {"about:blank in a new window", "about:blank", TargetFrame::None, allow},
      {"a frame's srcdoc", "about:srcdoc", TargetFrame::Sub, allow},
      {"data URL in the main frame", "data:text/html,hi", TargetFrame::Main, cancel},
      {"data URL in a frame", "data:text/html,hi", TargetFrame::Sub, allow},
      {"javascript URL in the main frame", "javascript:void(0)", TargetFrame::Main, cancel},
      {"blob URL in the main frame", "blob:https://app.tidewick.app/1234", TargetFrame::Main, cancel},
      {"blob URL of the service in a frame", "blob:https://app.tidewick.app/1234", TargetFrame::Sub, allow},
      {"local file in the main frame", "file:///etc/passwd", TargetFrame::Main, cancel},
      {"local file naming a host in the main frame", "file://server/share", TargetFrame::Main, cancel},
      {"local file in a frame stays the engine's to refuse", "file:///etc/passwd", TargetFrame::Sub, allow},
      {"a game launcher's scheme", "steam://run/1", TargetFrame::Main, cancel},
      {"a shell's scheme", "ssh://user@host.example", TargetFrame::Main, cancel},
      {"a file transfer scheme", "sftp://host.example/x", TargetFrame::Main, cancel},
      {"the package installer's scheme", "apt:tidewick", TargetFrame::Main, cancel},
      {"an editor's scheme", "vscode://file/etc/passwd", TargetFrame::Main, cancel},
      {"a join link followed in the main frame", "tidewick://join/ABCDEFGHIJ", TargetFrame::Main, cancel},
      {"a custom scheme in a new window is the pop-up rule's", "steam://run/1", TargetFrame::None, allow},
      {"a custom scheme in a frame", "steam://run/1", TargetFrame::Sub, allow},
      {"ftp with a host", "ftp://files.example.com/x", TargetFrame::Main, cancel},
      {"a capital scheme is not a web link", "HTTPS://example.com/", TargetFrame::Main, cancel},
      {"service host, main frame", "https://app.tidewick.app/chat?x#y", TargetFrame::Main, allow},
      {"service host, plain http", "http://app.tidewick.app/", TargetFrame::Main, allow},
      {"service host, new window", "https://app.tidewick.app/", TargetFrame::None, allow},
      {"sibling host of the service", "https://files.tidewick.app/a", TargetFrame::Main, allow},
      {"the service domain", "https://tidewick.app/", TargetFrame::Main, allow},
      {"other site in a sub-frame", "https://video.example.com/embed", TargetFrame::Sub, allow},
      {"other site, main frame, https", "https://example.com/page", TargetFrame::Main, leave},
      {"other site, main frame, http", "http://example.com/page", TargetFrame::Main, leave},
      {"other site, new window", "https://example.com/page", TargetFrame::None, leave},
      {"lookalike domain", "https://eviltidewick.app/", TargetFrame::Main, leave},
      {"service host in capitals, as the engine reads it", "https://App.Tidewick.App/", TargetFrame::Main, allow},
      {"a semicolon in a subdomain of the service", "https://a;b.app.tidewick.app/", TargetFrame::Main, allow},
      {"a semicolon joining the service host to another", "https://app.tidewick.app;.evil.example/", TargetFrame::Main,
       leave},
      {"a semicolon in another site's host, in a new window", "https://a;b.example/", TargetFrame::None, leave},
      // Odd but loadable forms are judged by their host like any other.
      {"lone percent in another site's path", "https://a.example/100%", TargetFrame::Main, leave},
      {"lone percent in another site's query", "https://a.example/?q=%", TargetFrame::Main, leave},
      {"bad escape in another site's fragment", "https://a.example/#%zz", TargetFrame::None, leave},
      {"bad escape in another site's user info", "https://u%zz@a.example/", TargetFrame::Main, leave},
      {"lone percent on the service", "https://app.tidewick.app/100%", TargetFrame::Main, allow},
      {"bad escape in a frame of another site", "https://a.example/?q=%", TargetFrame::Sub, allow},
      // An http(s) URL whose host cannot be read stays out of the view and goes nowhere.
      {"unreadable host, main frame", "https://a.example:99999/", TargetFrame::Main, cancel},
      {"unreadable host, new window", "https://[::1/", TargetFrame::None, cancel},
      {"empty host, main frame", "http:///", TargetFrame::Main, cancel},
      {"a host the engine refuses", "https://a|b.example/", TargetFrame::Main, cancel},
      {"three slashes before another site", "http:///example.com/", TargetFrame::Main, leave},
      {"backslash in the authority", "https://evil.example\\@app.tidewick.app/", TargetFrame::Main, cancel},
      {"unreadable host in a sub-frame", "https://a.example:99999/", TargetFrame::Sub, allow},
      // The engine drops tabs and newlines anywhere and C0 controls and spaces at either end before it parses a
      // URL: the rule judges the URL the engine will load.
      {"tab after the colon, backslash before the service", "http:\t//evil.example\\@app.tidewick.app/",
       TargetFrame::Main, cancel},
      {"the same in a new window", "http:\t//evil.example\\@app.tidewick.app/", TargetFrame::None, cancel},
      {"tab in the scheme, another site", "ht\ttps://example.com/", TargetFrame::Main, leave},
      {"tab in the scheme, the service", "ht\ttps://app.tidewick.app/", TargetFrame::Main, allow},
      {"line feed after the colon", "https:\n//example.com/", TargetFrame::Main, leave},
      {"carriage return between the slashes", "https:/\r/example.com/", TargetFrame::Main, leave},
      {"tab ending the user info that names the service", "https://app.tidewick.app\t@example.com/", TargetFrame::Main,
       leave},
      {"line feed inside the service host", "https://app.tide\nwick.app/chat", TargetFrame::Main, allow},
      {"line feed joining the service host to another", "https://app.tidewick.app\n.evil.example/", TargetFrame::Main,
       leave},
      {"tab inside another site's host", "https://exam\tple.com/", TargetFrame::Main, leave},
      {"tab in the port", "https://example.com:4\t43/", TargetFrame::Main, leave},
      {"tab in another site's path", "https://example.com/a\tb", TargetFrame::Main, leave},
      {"newline in the service's path", "https://app.tidewick.app/a\nb", TargetFrame::Main, allow},
      {"C0 controls and spaces before another site", " \x01\x1f https://example.com/", TargetFrame::Main, leave},
      {"NUL before another site", "\x00https://example.com/"sv, TargetFrame::Main, leave},
      {"controls and spaces after another site", "https://example.com/ \x1f\x00"sv, TargetFrame::None, leave},
      {"spaces and a newline after the service", "https://app.tidewick.app/ \n", TargetFrame::Main, allow},
      {"NUL between the service and another site", "https://app.tidewick.app\x00@evil.example/"sv, TargetFrame::Main,
       cancel},
  };
  for (const auto& [name, url, frame, expected] : rows) {
    const NavigationDecision got = decideNavigation(url, frame, kService);
    // The two halves are checked apart, so a failing row tells whether loading or handing out went
    // wrong. EXPECT does not stop the loop, and the remaining rows still run.
    EXPECT_EQ(got.allow, expected.allow) << name;
    EXPECT_EQ(got.openInBrowser, expected.openInBrowser) << name;
  }
}

// A new-window request hands only web and mail links to the desktop; no other program is started for a page.
TEST(PopupRuleTest, HandsOutOnlyWebAndMailLinks) {
  struct Row {
    const char* name;
    // The rule sees only the URL and knows nothing of the service scope. A service page is
    // therefore handed out like any other web link, as the "/help" row shows.
    std::optional<std::string_view> url;
    bool opens;
  };
  // Tabs and leading controls are dropped before the scheme is read, which works in both
  // directions: "ht\ttps:" becomes "https:" and opens, "fi\tle:" becomes "file:" and does not. The
  // literal with "\x01" is split in two because a hex escape takes every hex digit that follows;
  // written in one piece, the "f" of "file" would become part of the escape. "MAILTO:" is refused
  // because schemes are compared in lower case, the form in which an engine reports them.
  const Row rows[] = {
      {"no URL", std::nullopt, false},
      {"empty URL from window.open()", "", false},
      {"other site", "https://example.com/", true},
      {"other site over http", "http://example.com/", true},
      {"service page", "https://app.tidewick.app/help", true},
      {"mail-to goes to the mail program", "mailto:a@example.com", true},
      {"mail-to in capitals is not the engine's", "MAILTO:a@example.com", false},
      {"a game launcher's scheme", "steam://run/1", false},
      {"a shell's scheme", "ssh://user@host.example", false},
      {"a file transfer scheme", "sftp://host.example/x", false},
      {"the package installer's scheme", "apt:tidewick", false},
      {"an editor's scheme", "vscode://file/etc/passwd", false},
      {"a join link is not handed to the desktop", "tidewick://join/ABCDEFGHIJ", false},
      {"javascript URL", "javascript:alert(1)", false},
      {"data URL", "data:text/html,<script>alert(1)</script>", false},
      {"blob URL", "blob:https://app.tidewick.app/5f0c-11", false},
      {"blank page", "about:blank", false},
      {"local file", "file:///home/user/.ssh/id_ed25519", false},
      {"local file, capital scheme", "FILE:///etc/passwd", false},
      {"file URL naming a host", "file://server/share/x", false},
      {"no scheme", "/etc/passwd", false},
      {"relative text", "page.html", false},
      {"lone percent in another site's path", "https://a.example/100%", true},
      {"web link whose host cannot be read", "https://a.example:99999/", false},
      {"a semicolon in another site's host", "https://app.tidewick.app;.evil.example/", true},
      {"tab after the colon, backslash before the service", "http:\t//evil.example\\@app.tidewick.app/", false},
      {"tab in the scheme of another site", "ht\ttps://example.com/", true},
      {"local file behind spaces and controls",
       " \x01"
       "file:///etc/passwd",
       false},
      {"tab in the scheme of a local file", "fi\tle:///etc/passwd", false},
      {"tab in the scheme of a custom handler", "ste\tam://run/1", false},
  };
  for (const auto& [name, url, opens] : rows) {
    EXPECT_EQ(popupOpensInBrowser(url), opens) << name;
  }
}

// A service page is an http(s) URL whose readable host is a service host; nothing else is.
TEST(ServicePageTest, NeedsAWebSchemeAndAReadableServiceHost) {
  struct Row {
    const char* name;
    std::optional<std::string_view> url;
    bool expected;
  };
  const Row rows[] = {
      {"service page", "https://app.tidewick.app/chat", true},
      {"sibling host over http", "http://files.tidewick.app/", true},
      {"lone percent on the service", "https://app.tidewick.app/100%", true},
      {"bad escape in the user info on the service", "https://u%zz@app.tidewick.app/", true},
      {"another site", "https://example.com/", false},
      {"user info naming the service", "https://app.tidewick.app@example.com/", false},
      {"a semicolon joining the service host to another", "https://app.tidewick.app;.evil.example/", false},
      {"a semicolon in a subdomain of the service", "https://a;b.app.tidewick.app/", true},
      {"the service host in capitals", "https://APP.TIDEWICK.APP/", true},
      {"the service host in full-width letters", "https://\uff41\uff50\uff50.tidewick.app/", true},
      {"backslash before the service host", "https://evil.example\\@app.tidewick.app/", false},
      {"tab after the colon, backslash before the service", "http:\t//evil.example\\@app.tidewick.app/", false},
      {"newline inside the service host", "https://app.tide\nwick.app/chat", true},
      {"controls and spaces before the service", "\x01 https://app.tidewick.app/", true},
      {"port out of range", "https://app.tidewick.app:99999/", false},
      {"file URL naming the service host", "file://app.tidewick.app/x", false},
      {"blank page", "about:blank", false},
      {"empty text", "", false},
      {"no page", std::nullopt, false},
  };
  for (const auto& [name, url, expected] : rows) {
    EXPECT_EQ(isServicePage(url, kService), expected) << name;
  }
}

// Both ways: the configured address in any form the engine reads, and the page URLs as the engine reports them.
TEST(ServicePageTest, ConfiguredAddressAndPagesAreReadAlike) {
  struct Row {
    const char* name;
    // Goes through resolveServiceAddress first, so the scope is built from the normalised host and
    // not from the text as typed. The page goes to the rule as it stands and has to be normalised
    // there.
    std::string configured;
    std::string_view page;
    bool expected;
  };
  const Row rows[] = {
      {"capitals in the address", "https://App.Tidewick-Business.Example/",
       "https://app.tidewick-business.example/chat", true},
      {"capitals in the address and the link", "https://App.Tidewick-Business.Example/",
       "https://APP.Tidewick-Business.example/", true},
      {"IPv4 as one number", "http://2130706433:8765/", "http://127.0.0.1:8765/chat", true},
      {"IPv4 as two numbers", "http://127.1:8765/", "http://127.0.0.1:8765/", true},
      {"IPv4 in hexadecimal", "http://0x7f.0.0.1:8765/", "http://127.0.0.1:8765/", true},
      {"IPv4 in octal", "http://0177.0.0.1:8765/", "http://127.0.0.1:8765/", true},
      {"IPv4 in a link, written otherwise", "http://127.0.0.1:8765/", "http://0x7f.1:8765/", true},
      {"another loopback address", "http://127.1:8765/", "http://127.0.0.2:8765/", false},
      {"IPv6 written out", "http://[0:0:0:0:0:0:0:1]:8765/", "http://[::1]:8765/", true},
      {"another IPv6 address", "http://[0:0:0:0:0:0:0:1]:8765/", "http://[::2]:8765/", false},
      {"an IDN address", "https://b\u00fccher.example/", "https://xn--bcher-kva.example/", true},
      {"an IDN address, another site", "https://b\u00fccher.example/", "https://bucher.example/", false},
      {"a semicolon in the address", "https://a;b.example/", "https://a;b.example/", true},
      {"the address cut short at its semicolon is another site", "https://a;b.example/", "https://a/", false},
  };
  for (const auto& [name, configured, page, expected] : rows) {
    const ServiceAddress address = resolveServiceAddress(configured);
    EXPECT_EQ(isServicePage(page, address.scope()), expected) << name;
    // The configured address must lie within its own scope. Otherwise the navigation rule would
    // treat the start page as another site and send it out of the view to the browser.
    EXPECT_TRUE(isServicePage(address.home, address.scope())) << name << ": HOME is the service's";
  }
}

TEST(MediaRuleTest, GrantsServiceHostsOnly) {
  struct Row {
    const char* name;
    // A bare host and not a URL, unlike in the page tests, so schemes, ports and user info play no
    // part here. An absent origin is refused just as an empty host is.
    std::optional<std::string_view> originHost;
    bool granted;
  };
  // The same label boundary holds as for navigation: "meet.tidewick.app" is granted by the dot
  // before the domain, "eviltidewick.app" is not.
  const Row rows[] = {
      {"service host", "app.tidewick.app", true}, {"sibling host", "meet.tidewick.app", true},
      {"service domain", "tidewick.app", true},   {"lookalike domain", "eviltidewick.app", false},
      {"other site", "example.com", false},       {"empty host", "", false},
      {"no origin", std::nullopt, false},
  };
  for (const auto& [name, originHost, granted] : rows) {
    EXPECT_EQ(grantsMediaAccess(originHost, kService), granted) << name;
  }
}

}  // namespace
}  // namespace tidewick
