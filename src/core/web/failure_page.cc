/*
 * Turns a failed page load into the words and the HTML shown in its place. failurePage chooses the
 * title, the explanation and the addresses as plain text; failurePageHtml sets them into a fixed
 * document and passes each through escapeHtml on the way. The fields of a FailurePage are
 * therefore unescaped, and any other use of them in markup has to escape them itself.
 */
#include "web/failure_page.h"

#include "text/translation.h"
#include "web/navigation_rules.h"

namespace tidewick {
namespace {

// Causes without a sentence of their own break out of the switch to the general one at the end.
std::string causeExplanation(LoadFailureCause cause) {
  switch (cause) {
    case LoadFailureCause::NameNotResolved:
      return _("The service's name could not be looked up. Check your internet connection.");
    case LoadFailureCause::ConnectionRefused:
      return _("The service refused the connection. It may be down or restarting; try again in a moment.");
    case LoadFailureCause::TimedOut: return _("The service took too long to answer.");
    case LoadFailureCause::Unreachable: return _("There is no route to the service. Check your internet connection.");
    case LoadFailureCause::ConnectionLost:
      return _("The connection to the service was lost before the page had loaded.");
    case LoadFailureCause::ProxyFailed:
      return _("The proxy server could not connect to the service. Check your proxy settings.");
    case LoadFailureCause::InsecureConnection: return _("A secure connection to the service could not be made.");
    case LoadFailureCause::Cancelled:
    case LoadFailureCause::UnsupportedScheme:
    case LoadFailureCause::Other: break;
  }
  return _("The page could not be loaded.");
}

// The page's whole look, for the light style and the dark one. The view paints no background of its own, so the
// page paints all of it.
constexpr std::string_view kStyle =
    ":root{color-scheme:light dark}"
    "html{background:#f6f7f9;color:#1f2328;font:16px/1.5 system-ui,sans-serif}"
    "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center}"
    "main{max-width:36em;padding:2em}"
    "h1{font-size:1.6em;line-height:1.25;margin:0 0 .6em}"
    ".address{font-family:monospace;color:#59636e;overflow-wrap:anywhere}"
    ".try{display:inline-block;margin-top:.6em;padding:.5em 1.4em;border-radius:6px;background:#0b61d6;"
    "color:#fff;text-decoration:none;font-weight:600}"
    ".try:focus-visible{outline:3px solid #0b61d6;outline-offset:3px}"
    "@media (prefers-color-scheme:dark){"
    "html{background:#1d1f23;color:#e6e8eb}"
    ".address{color:#a0a8b2}"
    ".try{background:#5aa2ff;color:#0d1117}"
    ".try:focus-visible{outline-color:#5aa2ff}}";

}  // namespace

FailurePage failurePage(const LoadFailure& failure, const ServiceAddress& address,
                        std::optional<bool> networkAvailable) {
  FailurePage page;
  // A failure that names no address is taken to be about the home page.
  page.address = failure.failingUrl.value_or(address.home);
  // TRANSLATORS: the button of the page shown when a page of the service could not be loaded.
  page.tryAgainLabel = _("Try Again");
  // This comes before the network check, so an address outside the service's scope gets no retry
  // address even when the computer is offline. tryAgainUrl stays unset on this path, which leaves
  // the button out of the HTML.
  if (!isServicePage(page.address, address.scope())) {
    page.title = _("Tidewick cannot open this page");
    page.explanation = _("The page could not be loaded.");
    return page;
  }
  page.tryAgainUrl = page.address;
  // Only a known "no" counts: an empty networkAvailable does not equal false, so an unknown state
  // goes on to the explanation by cause. A failure of another kind keeps that explanation even
  // when offline.
  if (failure.kind() == LoadFailureKind::Network && networkAvailable == false) {
    page.title = _("No network");
    page.explanation = _("This computer is not connected to a network. Tidewick tries again as soon as it is.");
    return page;
  }
  // TRANSLATORS: %s is the service's host name, such as app.tidewick.app.
  page.title = fillIn(_("Tidewick cannot reach %s"), address.host);
  page.explanation = causeExplanation(failure.cause);
  return page;
}

// The policy in the head admits inline styles and nothing else, so a script, an image or a web
// font added to this page would not load unless the policy is widened too.
std::string failurePageHtml(const FailurePage& page) {
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
      "form-action 'none'; base-uri 'none'\">"
      "<meta name=\"color-scheme\" content=\"light dark\">"
      "<meta name=\"viewport\" content=\"width=device-width\">";
  html += "<title>" + escapeHtml(page.title) + "</title><style>";
  // The style goes in as it stands, because character references are not decoded inside a style
  // element and escaping could change the rules.
  html += kStyle;
  html += "</style></head><body><main>";
  html += "<h1 dir=\"auto\">" + escapeHtml(page.title) + "</h1>";
  html += "<p dir=\"auto\">" + escapeHtml(page.explanation) + "</p>";
  // The address keeps its left-to-right order even where the translated text around it runs from
  // right to left.
  html += "<p class=\"address\" dir=\"ltr\">" + escapeHtml(page.address) + "</p>";
  if (page.tryAgainUrl) {
    // The address sits in a quoted attribute, which holds together because escapeHtml replaces
    // quotation marks too. An "&" in a query is written as "&amp;" and read back by the browser as
    // "&".
    html += "<p><a class=\"try\" role=\"button\" dir=\"auto\" href=\"" + escapeHtml(*page.tryAgainUrl) + "\">" +
            escapeHtml(page.tryAgainLabel) + "</a></p>";
  }
  html += "</main></body></html>\n";
  return html;
}

// Each character is looked at once, so the "&" of a replacement is not escaped again: "a<b & c"
// becomes "a&lt;b &amp; c". Bytes of multi-byte UTF-8 sequences match no case and are copied
// unchanged.
std::string escapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      // A string_view can carry a NUL, which HTML does not allow in text; the three bytes are
      // U+FFFD, the replacement character, in UTF-8.
      case '\0': escaped += "\xEF\xBF\xBD"; break;
      default: escaped += c; break;
    }
  }
  return escaped;
}

}  // namespace tidewick
