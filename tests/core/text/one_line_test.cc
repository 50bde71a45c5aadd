/*
 * Checks the conversion of arbitrary text to a single display line, comparing exact bytes so that
 * both a missed control character and a damaged neighbour show up.
 */
#include "text/one_line.h"

#include <gtest/gtest.h>

#include <string>

namespace tidewick {
namespace {

// Every line break and control character is one space; a CR LF pair is one line break; printable text, letters
// beyond ASCII that share a lead byte with the controls and formatting characters that draw nothing stay.
TEST(OneLineTextTest, ShowsBreaksAndControlsAsSpaces) {
  struct Row {
    const char* name;
    // A std::string rather than a C string, because the NUL row needs the characters after the
    // NUL; its explicit length of 3 keeps them.
    std::string text;
    std::string expected;
  };
  // Near misses differ in a single byte. U+009F is C2 9F and becomes a space, while U+00A0 is C2
  // A0 and stays; U+2028 is E2 80 A8, between the kept U+2027 (E2 80 A7) and U+202F (E2 80 AF). In
  // the escape row only the byte 0x1B is replaced, so "[31m" remains as text. The DEL literal is
  // split because "\x7fb" would be read as one longer hex escape.
  const Row rows[] = {
      {"plain text stays", "Send invoice", "Send invoice"},
      {"empty stays empty", "", ""},
      {"line feed", "Call Anna\nabout it", "Call Anna about it"},
      {"carriage return and line feed are one break", "Call Anna\r\nabout it", "Call Anna about it"},
      {"a lone carriage return", "Call Anna\rabout it", "Call Anna about it"},
      {"line feed then carriage return are two breaks", "a\n\rb", "a  b"},
      {"each break is a space of its own", "a\n\nb", "a  b"},
      {"break at both ends", "\nTitle\n", " Title "},
      {"carriage return last", "Title\r", "Title "},
      {"tab", "a\tb", "a b"},
      {"vertical tab and form feed", "a\vb\fc", "a b c"},
      {"NUL inside the text", std::string("a\0b", 3), "a b"},
      {"escape of a terminal sequence", "\x1b[31mred", " [31mred"},
      {"DEL",
       "a\x7f"
       "b",
       "a b"},
      {"next line U+0085", "a\u0085b", "a b"},
      {"first and last C1 controls", "a\u0080b\u009fc", "a b c"},
      {"no-break space U+00A0 stays", "a\u00a0b", "a\u00a0b"},
      {"letters after C1 with the same lead byte stay", "\u00a9 \u00bf", "\u00a9 \u00bf"},
      {"line separator U+2028", "a\u2028b", "a b"},
      {"paragraph separator U+2029", "a\u2029b", "a b"},
      {"neighbours of the separators stay", "a\u2027b\u202fc", "a\u2027b\u202fc"},
      {"right-to-left mark stays", "\u05e9\u05dc\u05d5\u05dd\u200f!", "\u05e9\u05dc\u05d5\u05dd\u200f!"},
      {"isolates stay", "\u2067\u05d0\u2069 x", "\u2067\u05d0\u2069 x"},
      {"zero-width joiner of an emoji stays", "\U0001F468\u200D\U0001F469", "\U0001F468\u200D\U0001F469"},
      {"text cut inside a sequence is kept", "a\xc2", "a\xc2"},
  };
  for (const auto& [name, text, expected] : rows) {
    EXPECT_EQ(oneLineText(text), expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
