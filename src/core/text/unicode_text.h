// Unicode text helpers shared by the task feed and the status menu.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tidewick {

/// True when every byte is below 0x80. Such text is its own NFC form and its own lower-case fast path.
bool isAscii(std::string_view text);

/// Three-way comparison in text order: both texts in canonical composed form (NFC), then compared code point by
/// code point, a proper prefix first. For ASCII texts this is plain byte order. Returns <0, 0 or >0.
int compareText(std::string_view a, std::string_view b);

/// True when `a` sorts strictly before `b` in text order.
inline bool textBefore(std::string_view a, std::string_view b) { return compareText(a, b) < 0; }

/// The canonical composed form (NFC) of UTF-8 text.
std::string toNFC(std::string_view text);

/// A-Z lower-cased, every other byte kept: for names that are ASCII by definition, such as URL schemes.
std::string asciiLowerCase(std::string_view text);

/// Full Unicode lower-case mapping, independent of the user's locale ("ΣΑΣ" -> "σας", U+0130 -> "i̇").
std::string toLowerCase(std::string_view text);

/// Number of user-perceived characters (extended grapheme clusters, UAX #29) in UTF-8 text.
std::size_t graphemeCount(std::string_view text);

/// The first `count` user-perceived characters of UTF-8 text (the whole text when it has fewer).
std::string graphemePrefix(std::string_view text, std::size_t count);

}  // namespace tidewick
