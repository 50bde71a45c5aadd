// A text shown on one line, as the title of a menu entry.
#pragma once

#include <string>
#include <string_view>

namespace tidewick {

/// The UTF-8 `text` with every line break and other control character shown as one space: C0 controls (tab, line
/// feed, carriage return, ...), DEL, C1 controls (U+0080 to U+009F, next line among them), the line and paragraph
/// separators U+2028 and U+2029. A carriage return and the line feed after it are one line break, one space.
/// Everything else stays as it is, bidirectional marks and isolates included: they neither break the line nor draw.
///
///   "Call Anna\r\nabout\tthe invoice"  ->  "Call Anna about the invoice"
std::string oneLineText(std::string_view text);

}  // namespace tidewick
