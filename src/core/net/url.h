// URL helpers over GLib's GUri, shared by the rules that look at or build URLs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tidewick {

/// The parts of a URL that the rules look at.
/// Example: "HTTPS://App.Example.com:8443/a/b?q#f" gives scheme "HTTPS" (case kept), host "app.example.com".
struct UrlParts {
  std::string scheme;               ///< As written, letter case kept; empty when the URL has none.
  std::optional<std::string> host;  ///< Absent when the URL has no host or an empty one (file:///x). An IPv6 address
                                    ///< comes without its brackets, as GUri gives it: "::1".
};

/// The text of a URL as the engine reads it before it parses it (as every WHATWG URL parser does): C0 controls
/// and spaces at either end removed, then every ASCII tab, line feed and carriage return wherever it stands.
/// Example: " ht\ttp:\n//a.example/ " gives "http://a.example/".
std::string engineUrlText(std::string_view url);

/// True when GUri accepts the text as an absolute URL (a scheme followed by ":").
bool isAbsoluteUrl(std::string_view text);

/// True when `host` is `domain` or lies under it at a label boundary: "a.example.com" is within "example.com",
/// "badexample.com" is not. Exact and case-sensitive; an empty domain contains nothing.
bool hostIsWithin(std::string_view host, std::string_view domain);

/// Splits a URL into scheme and host, reading it as the web engine does: its engineUrlText first, so that
/// "http:<tab>//a.example/" is a.example's page. The host of an http or https URL (the scheme in any letter case) is
/// read as the engine reads it and written as it writes it (see webHost): any run of slashes and backslashes after
/// the colon, the authority up to the next "/", backslash, "?" or "#", the user info up to its last "@"; so
/// "HTTPS://App.Example.com/" has host "app.example.com", "http://127.1:8765/" host "127.0.0.1", "https://a;b.example/"
/// host "a;b.example" and "https://a.example/100%" host "a.example". Other URLs are read by GLib's lenient parse.
/// Text that is not an absolute URL gives an empty scheme and no host. Fails closed: where a reader of RFC 3986
/// would take another host than the engine (a backslash anywhere in the authority as it delimits it, or for
/// schemes other than http and https a ";" after the user info), where a NUL byte stands anywhere, or where the
/// engine would refuse the URL, there is no host.
UrlParts urlParts(std::string_view url);

/// An http or https URL with its start written as the engine writes it: the scheme in lower case, "//", the user
/// info as given, the host as urlParts reads it (an IPv6 address in brackets), the port unless it is the scheme's
/// own; then the path (at least "/", a backslash in it written as the slash the engine reads), query and fragment as
/// given. Nothing for another scheme, or when urlParts reads no host.
/// Example: "HTTP://App.Example:0080" gives "http://app.example/", "http://[0:0::1]:8765/a?b" gives
/// "http://[::1]:8765/a?b".
std::optional<std::string> engineWebUrl(std::string_view url);

/// True for exactly "http" and "https", as the engine hands them over.
bool isWebScheme(std::string_view scheme);

/// True when the URL's scheme is "https" in any letter case.
bool isHttpsUrl(std::string_view url);

/// `base` with `relative` appended as path components: exactly one "/" between the base path and `relative`,
/// characters that may not stand in a path percent-escaped, a "/" inside `relative` kept as a separator.
/// Query and fragment of `base` are kept. Absent when `base` is not an absolute URL.
/// Example: ("https://h/app", "api/tasks/a b") gives "https://h/app/api/tasks/a%20b".
std::optional<std::string> appendPathComponent(std::string_view base, std::string_view relative);

/// `base` with its path replaced by `path` (which starts with "/") and its query removed; scheme, user info, host,
/// port and fragment kept. `path` is escaped as `appendPathComponent` escapes `relative`. Absent when `base` is not
/// an absolute URL.
/// Example: ("https://me@h:8443/app?q=1#f", "/join/a b") gives "https://me@h:8443/join/a%20b#f".
std::optional<std::string> withPath(std::string_view base, std::string_view path);

}  // namespace tidewick
