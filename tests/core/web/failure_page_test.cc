/*
 * Checks how a failed page load becomes the page shown in its place. failurePage turns the cause,
 * the failed address, the configured service and the network state into texts and an optional
 * address to try again; failurePageHtml turns those into a document in which they stay text. The
 * FailurePage rows therefore hold raw text, and escaping shows up only in the tests of escapeHtml
 * and the document. failureKind, the grouping of causes, is tested apart.
 */
#include "web/failure_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/service_address.h"

namespace tidewick {
namespace {

// The first member is the address used when a failure comes without one, the second the host named
// in titles.
const ServiceAddress kService{"https://app.tidewick.app/", "app.tidewick.app"};

constexpr const char* kRefused =
    "The service refused the connection. It may be down or restarting; try again in a moment.";
constexpr const char* kNotLookedUp = "The service's name could not be looked up. Check your internet connection.";
// Used both for an unnamed failure of the service and for pages that are not the service's; the
// title tells the two apart.
constexpr const char* kNotLoaded = "The page could not be loaded.";
constexpr const char* kOffline = "This computer is not connected to a network. Tidewick tries again as soon as it is.";

TEST(FailurePageTest, NamesTheServiceAndWhatFailed) {
  struct Row {
    const char* name;
    LoadFailure failure;
    std::optional<bool> networkAvailable;
    FailurePage expected;
  };
  const std::string reach = "Tidewick cannot reach app.tidewick.app";
  // The address decides whose page failed: login.tidewick.app belongs to the service, while
  // tidewick.app.example only contains its name and gets neither its title nor an address to try.
  // The network state matters in some rows only: a name not resolved with false gives "No
  // network", a bad certificate with false keeps its own text, and so does the local file. A
  // missing report acts like true. Where the view gives no address, the service's own fills both
  // address fields.
  const Row rows[] = {
      {"a refused connection",
       {LoadFailureCause::ConnectionRefused, true, "https://app.tidewick.app/chat"},
       true,
       {reach, kRefused, "https://app.tidewick.app/chat", "https://app.tidewick.app/chat", "Try Again"}},
      {"a name that does not resolve",
       {LoadFailureCause::NameNotResolved, true, "https://app.tidewick.app/"},
       true,
       {reach, kNotLookedUp, "https://app.tidewick.app/", "https://app.tidewick.app/", "Try Again"}},
      {"another host of the service is named by HOST all the same",
       {LoadFailureCause::TimedOut, true, "https://login.tidewick.app/start"},
       true,
       {reach, "The service took too long to answer.", "https://login.tidewick.app/start",
        "https://login.tidewick.app/start", "Try Again"}},
      {"the network monitor says there is none",
       {LoadFailureCause::NameNotResolved, true, "https://app.tidewick.app/"},
       false,
       {"No network", kOffline, "https://app.tidewick.app/", "https://app.tidewick.app/", "Try Again"}},
      {"no report from the monitor yet counts as a network",
       {LoadFailureCause::ConnectionRefused, true, "https://app.tidewick.app/"},
       std::nullopt,
       {reach, kRefused, "https://app.tidewick.app/", "https://app.tidewick.app/", "Try Again"}},
      {"a bad certificate without a network is no network failure",
       {LoadFailureCause::InsecureConnection, true, "https://app.tidewick.app/"},
       false,
       {reach, "A secure connection to the service could not be made.", "https://app.tidewick.app/",
        "https://app.tidewick.app/", "Try Again"}},
      {"a connection cut after the answer began",
       {LoadFailureCause::ConnectionLost, false, "https://app.tidewick.app/chat"},
       true,
       {reach, "The connection to the service was lost before the page had loaded.", "https://app.tidewick.app/chat",
        "https://app.tidewick.app/chat", "Try Again"}},
      {"an error the engine does not name",
       {LoadFailureCause::Other, false, "https://app.tidewick.app/"},
       true,
       {reach, kNotLoaded, "https://app.tidewick.app/", "https://app.tidewick.app/", "Try Again"}},
      {"no address from the view: HOME",
       {LoadFailureCause::Unreachable, true, std::nullopt},
       true,
       {reach, "There is no route to the service. Check your internet connection.", "https://app.tidewick.app/",
        "https://app.tidewick.app/", "Try Again"}},
      {"a local file is no page of the service, and gets no button",
       {LoadFailureCause::Other, true, "file:///home/user/missing.html"},
       false,
       {"Tidewick cannot open this page", kNotLoaded, "file:///home/user/missing.html", std::nullopt, "Try Again"}},
      {"nor a scheme the engine cannot load",
       {LoadFailureCause::Other, true, "steam://run/10"},
       true,
       {"Tidewick cannot open this page", kNotLoaded, "steam://run/10", std::nullopt, "Try Again"}},
      {"another site's address (the navigation rule hands it to the browser before it could fail here)",
       {LoadFailureCause::ConnectionRefused, true, "https://tidewick.app.example/"},
       true,
       {"Tidewick cannot open this page", kNotLoaded, "https://tidewick.app.example/", std::nullopt, "Try Again"}},
  };
  for (const auto& [name, failure, networkAvailable, expected] : rows) {
    EXPECT_EQ(failurePage(failure, kService, networkAvailable), expected) << name;
  }
}

TEST(FailurePageTest, TheConfiguredHostNamesTheService) {
  // The title takes the host member as given, without the port, while the address to try keeps
  // port and query.
  const ServiceAddress local{"http://127.0.0.1:8731/?e2e=signin", "127.0.0.1"};
  const FailurePage page =
      failurePage({LoadFailureCause::ConnectionRefused, true, "http://127.0.0.1:8731/?e2e=signin"}, local, true);
  EXPECT_EQ(page.title, "Tidewick cannot reach 127.0.0.1");
  EXPECT_EQ(page.tryAgainUrl, "http://127.0.0.1:8731/?e2e=signin");
}

TEST(FailurePageTest, EscapesWhatMarkupWouldRead) {
  struct Row {
    const char* name;
    std::string text;
    std::string expected;
  };
  // "<" must become "&lt;" and not "&amp;lt;", so ampersands written by the escaping are not
  // escaped again, yet one already in the text is. The NUL row needs the explicit length 3, or the
  // string would end after "a". Literals are split after \xBD and \x9F because the "b" or "e" that
  // follows would be read as another hex digit. The lone \xFF is not valid UTF-8 and still passes
  // through.
  const Row rows[] = {
      {"plain text stays", "app.tidewick.app", "app.tidewick.app"},
      {"markup", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"both quotes and an ampersand", "a\"b'c&d", "a&quot;b&#39;c&amp;d"},
      {"a reference stays text", "&amp;", "&amp;amp;"},
      {"a NUL byte would end the document", std::string("a\0b", 3),
       "a\xEF\xBF\xBD"
       "b"},
      {"other bytes as they are",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xF0\x9F\x8E\x89 \xFF",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xF0\x9F\x8E\x89 \xFF"},
  };
  for (const auto& [name, text, expected] : rows) {
    EXPECT_EQ(escapeHtml(text), expected) << name;
  }
}

// Counts the occurrences of `part` in `text`.
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  // The search goes on after the end of each match, so matches never overlap; part must not be
  // empty, or the search would stay in place.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
  return found;
}

TEST(FailurePageTest, TheDocumentHoldsTheTextsEscapedAndNothingActive) {
  // The shown address and the one to try differ, with a script in one and an image in the other,
  // so the checks can tell which field ended up where.
  const FailurePage page{"Tidewick cannot reach a<b>.example", "Refused & \"closed\"",
                         "https://a.example/?q=\"><script>x()</script>", "https://a.example/?q=\"><img src=x>",
                         "Try Again"};
  const std::string html = failurePageHtml(page);
  EXPECT_EQ(count(html, "<title>Tidewick cannot reach a&lt;b&gt;.example</title>"), 1u);
  EXPECT_EQ(count(html, ">Tidewick cannot reach a&lt;b&gt;.example</h1>"), 1u);
  EXPECT_EQ(count(html, ">Refused &amp; &quot;closed&quot;</p>"), 1u);
  EXPECT_EQ(count(html, ">https://a.example/?q=&quot;&gt;&lt;script&gt;x()&lt;/script&gt;</p>"), 1u);
  // A raw quote in the address would end the href value, and the rest would be read as markup.
  EXPECT_EQ(count(html, "href=\"https://a.example/?q=&quot;&gt;&lt;img src=x&gt;\">Try Again</a>"), 1u);
  // What a page could act with: none of it, and a policy that would refuse it.
  EXPECT_EQ(count(html, "<script"), 0u);
  EXPECT_EQ(count(html, "<img"), 0u);
  EXPECT_EQ(count(html, "<form"), 0u);
  // This matches any "on" after a space, so the texts of this page must hold no word that starts
  // with it.
  EXPECT_EQ(count(html, " on"), 0u) << "no event handler attribute";
  EXPECT_EQ(count(html, "default-src 'none'; style-src 'unsafe-inline'"), 1u);
  // Light by default, dark where the view asks for it.
  EXPECT_EQ(count(html, "@media (prefers-color-scheme:dark)"), 1u);
  EXPECT_EQ(count(html, "content=\"light dark\""), 1u);
}

TEST(FailurePageTest, NoButtonWithoutAnAddressToTry) {
  const std::string html =
      failurePageHtml({"Tidewick cannot open this page", kNotLoaded, "file:///x", std::nullopt, "Try Again"});
  EXPECT_EQ(count(html, "<a "), 0u);
  // The label is still set in the page, so its absence shows that the missing address alone
  // removes the link.
  EXPECT_EQ(count(html, "Try Again"), 0u);
  EXPECT_EQ(count(html, ">file:///x</p>"), 1u);
}

TEST(LoadFailureTest, NetworkCausesAreTheOnesAReloadMayCure) {
  struct Row {
    LoadFailureCause cause;
    LoadFailureKind expected;
  };
  // InsecureConnection is grouped as Other, in line with the row above where a bad certificate is
  // not blamed on the network.
  const Row rows[] = {
      {LoadFailureCause::Cancelled, LoadFailureKind::Cancelled},
      {LoadFailureCause::NameNotResolved, LoadFailureKind::Network},
      {LoadFailureCause::ConnectionRefused, LoadFailureKind::Network},
      {LoadFailureCause::TimedOut, LoadFailureKind::Network},
      {LoadFailureCause::Unreachable, LoadFailureKind::Network},
      {LoadFailureCause::ConnectionLost, LoadFailureKind::Network},
      {LoadFailureCause::ProxyFailed, LoadFailureKind::Network},
      {LoadFailureCause::InsecureConnection, LoadFailureKind::Other},
      {LoadFailureCause::UnsupportedScheme, LoadFailureKind::UnsupportedScheme},
      {LoadFailureCause::Other, LoadFailureKind::Other},
  };
  for (const auto& [cause, expected] : rows) {
    EXPECT_EQ(failureKind(cause), expected) << "cause " << static_cast<int>(cause);
  }
}

}  // namespace
}  // namespace tidewick
