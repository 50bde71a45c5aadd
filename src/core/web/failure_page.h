// The program's own page in the window when a page of the service could not be loaded: what failed, in plain
// words, and a way to try again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/service_address.h"
#include "web/main_frame_loads.h"

namespace tidewick {

/// What the failure page says, every text already in the user's language.
/// Example: the service refusing the connection to "https://app.tidewick.app/chat" gives the title "Tidewick cannot
/// reach app.tidewick.app", an explanation of the refusal, the address "https://app.tidewick.app/chat" and a "Try
/// Again" that goes there.
struct FailurePage {
  /// The headline, which is the document's title too.
  std::string title;
  /// What failed, in a sentence or two.
  std::string explanation;
  /// The address that could not be loaded, shown as it is.
  std::string address;
  /// Where "Try Again" goes: the address that failed, when it is a page of the service. Nothing: no button (the
  /// View menu's Reload still loads the address again).
  std::optional<std::string> tryAgainUrl;
  std::string tryAgainLabel;

  bool operator==(const FailurePage&) const = default;
};

/// The page for a main-frame load that failed and gets an error page (MainFrameLoads::failed). Its address is the
/// one that failed, HOME when the view told none. A page of the service is named by the service's host, HOST:
/// "Tidewick cannot reach app.tidewick.app" with what failed, or "No network" when the failure is a network one
/// and the network monitor last said there is no network (`networkAvailable` false; nothing, before its first
/// report, counts as available); "Try Again" loads the address again. Any other address (a local file, a scheme
/// the engine cannot load) is "Tidewick cannot open this page", whatever the cause, with no button.
FailurePage failurePage(const LoadFailure& failure, const ServiceAddress& address,
                        std::optional<bool> networkAvailable);

/// The failure page as a whole HTML document in UTF-8, every value escaped. It holds no script and loads nothing
/// (its content security policy allows inline style only), follows the light or dark style the view is given
/// (`prefers-color-scheme`), and each text takes the direction of its own language. "Try Again" is a plain link
/// to the address that failed: following it is a navigation like any other, judged by the navigation rule.
std::string failurePageHtml(const FailurePage& page);

/// `text` safe to stand in HTML text or in an attribute value in double quotes: `&`, `<`, `>`, `"` and `'` as
/// character references, and a NUL byte (which would end the document where the engine takes it as a C string)
/// as U+FFFD, the character an HTML parser reads it as. Other bytes are kept as they are.
/// Example: "a<b & \"c\"" gives "a&lt;b &amp; &quot;c&quot;".
std::string escapeHtml(std::string_view text);

}  // namespace tidewick
