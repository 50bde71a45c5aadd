#include "pages.h"

#include <gio/gio.h>

#include <initializer_list>
#include <utility>

#include "handles/glib_handle.h"
#include "pages_resource.h"

namespace tidewick {
namespace {

// The text of one file of pages/. They are compiled in, so a missing one is a build fault, not a request's. The
// bundle registers itself when the program loads; taking it from its own getter rather than from GLib's global list
// is what makes the linker keep it.
std::string pageFile(std::string_view name) {
  const std::string path = "/tidewick/demo-service/pages/" + std::string(name);
  GError* error = nullptr;
  const BytesPtr bytes{
      g_resource_lookup_data(tidewick_demo_pages_get_resource(), path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error)};
  if (!bytes) g_error("tidewick-demo-service: no page %s: %s", path.c_str(), ErrorPtr(error)->message);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return std::string(data, size);
}

using Values = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// `text` with every placeholder of `values` replaced by its value, in one pass: what a value brings in is never
// searched for placeholders, so text from a request cannot take part in a fill.
std::string filled(std::string_view text, Values values) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    bool replaced = false;
    for (const auto& [placeholder, value] : values) {
      if (text.substr(at).starts_with(placeholder)) {
        out += value;
        at += placeholder.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[at++];
  }
  return out;
}

std::string escaped(std::string_view text) {
  const GCharPtr markup{g_markup_escape_text(text.data(), static_cast<gssize>(text.size()))};
  return markup.get();
}

// The start of every page, up to and with <body>.
std::string head(std::string_view escapedTitle) { return filled(pageFile("head.html"), {{"@TITLE@", escapedTitle}}); }

// The head, then the page's own file, which closes the document.
std::string page(std::string_view escapedTitle, std::string_view file, Values values = {}) {
  return head(escapedTitle) + filled(pageFile(file), values);
}

}  // namespace

std::string appPage(unsigned port, const std::optional<std::string>& userName) {
  const std::string portText = std::to_string(port);
  std::string text = head("Tidewick demo");
  if (userName) {
    text += filled(pageFile("app.html"),
                   {{"@PORT@", portText}, {"@USER@", escaped(userName->empty() ? "a guest" : *userName)}});
  } else {
    text += pageFile("sign-in.html");
  }
  text += filled(pageFile("scenarios.html"), {{"@PORT@", portText}});
  return text;
}

std::string otherSitePage() { return page("Another site", "other-site.html"); }

std::string renderingPage() { return page("Rendering check", "rendering.html"); }

std::string conversationPage() { return page("Conversation", "conversation.html"); }

std::string busyPage() { return page("Busy page", "busy.html"); }

std::string stormFramePage() { return page("Another site's frame", "storm-frame.html"); }

std::string notifyFramePage() { return page("Another site's frame", "notify-frame.html"); }

std::string composePage(unsigned port) { return page("Compose", "compose.html", {{"@PORT@", std::to_string(port)}}); }

std::string clipboardFramePage() { return page("Another site's frame", "clipboard-frame.html"); }
std::string pageToolsPage(unsigned port) {
  const std::string portText = std::to_string(port);
  return page("Quay log", "page-tools.html", {{"@PORT@", portText}});
}

std::string schemesFramePage() { return page("Another site's frame", "schemes-frame.html"); }

std::string joinPage(std::string_view code) {
  const std::string title = "Join " + escaped(code);
  return page(title, "join.html", {{"@TITLE@", title}, {"@CODE@", escaped(code)}});
}

std::string messagePage(std::string_view title) {
  const std::string text = escaped(title);
  return page(text, "message.html", {{"@TITLE@", text}});
}

}  // namespace tidewick
