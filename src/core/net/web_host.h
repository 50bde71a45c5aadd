// The host of a web URL as the engine writes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tidewick {

/// The host of an http or https URL as the web engine reads it and writes it back, from the text the URL holds
/// between its user info and its port (the host parser of the WHATWG URL standard, which the engine follows):
/// - a bracketed IPv6 address comes out compressed, in lower case and without its brackets, as GUri gives it:
///   "[0:0:0:0:0:0:0:1]" gives "::1";
/// - anything else is percent-decoded and mapped to ASCII by UTS #46 (ICU, with the standard's non-transitional
///   options): "App.Example" gives "app.example", "b%C3%BCcher.example" and "BÜCHER.example" give
///   "xn--bcher-kva.example", "app\u3002example" gives "app.example"; characters the engine keeps in a host stay
///   (";" is one);
/// - a name whose last label is a number is an IPv4 address in any of its notations, written as four decimal
///   numbers: "2130706433", "127.1", "0x7f.0.0.1" and "0177.0.0.1" all give "127.0.0.1".
/// Nothing when the engine refuses the host: empty, a forbidden character ("a b", "a|b", "a%zz"), a label UTS #46
/// rejects ("xn--a"), a number out of range ("4294967296", "1.2.3.09"), an IPv6 address that does not parse.
std::optional<std::string> webHost(std::string_view text);

}  // namespace tidewick
