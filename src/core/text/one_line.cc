#include "text/one_line.h"

namespace tidewick {

// Works on the bytes: in UTF-8 an ASCII byte is never part of a longer sequence, C1 controls are C2 80 to C2 9F and
// the two separators E2 80 A8 and E2 80 A9.
std::string oneLineText(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = [&](std::size_t ahead) {
      return i + ahead < text.size() ? static_cast<unsigned char>(text[i + ahead]) : 0;
    };
    if (byte < 0x20 || byte == 0x7F) {
      if (byte == '\r' && next(1) == '\n') ++i;
      line += ' ';
    } else if (byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {
      ++i;
      line += ' ';
    } else if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {
      i += 2;
      line += ' ';
    } else {
      line += text[i];
    }
  }
  return line;
}

}  // namespace tidewick
