// URL helpers over GLib's GUri, shared by the rules that look at or build URLs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tidewick {

/// The parts of a URL that the rules look at.
/// Example: "HTTPS://App.Example.com:8443/a/b?q#f" gives scheme "HTTPS" (case kept), host "App.Example.com".
struct UrlParts {
  std::string scheme;               ///< As written, letter case kept; empty when the URL has none.
  std::optional<std::string> host;  ///< Absent when the URL has no host or an empty one (file:///x).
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
/// "http:<tab>//a.example/" is a.example's page; a lone "%" in the user info, path, query or fragment does not stop
/// the host from being read ("https://a.example/100%" has host "a.example"). Text that is not an absolute URL gives
/// an empty scheme and no host. Fails closed: where GLib's lenient reading would take another host than the engine
/// (a ";" after the user info, a backslash anywhere in the authority, a NUL byte anywhere), or the text cannot be
/// read at all, there is no host.
UrlParts urlParts(std::string_view url);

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
