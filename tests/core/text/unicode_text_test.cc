/*
 * Checks the Unicode helpers for comparing, lower-casing, counting, cutting and composing UTF-8
 * text. Inputs are chosen where bytes, code points and visible characters disagree, so a shortcut
 * that works for ASCII fails here. Expected values are compared byte for byte, which also fixes
 * the composed or decomposed form of the results.
 */
#include "text/unicode_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tidewick {
namespace {

// Text order: NFC first, then code point order, a proper prefix first.
TEST(TextOrderTest, ComparesCodePointsOfComposedForms) {
  struct Row {
    const char* name;
    std::string_view a;
    std::string_view b;
    int expected;  // sign of compareText(a, b)
  };
  const Row rows[] = {
      {"equal ASCII", "2026-12-16", "2026-12-16", 0},
      {"earlier day", "2026-12-15", "2026-12-16", -1},
      {"later month", "2026-12-01", "2026-11-30", 1},
      {"proper prefix first", "2024-01-0", "2024-01-01", -1},
      {"empty before anything", "", "0", -1},
      {"both empty", "", "", 0},
      {"decomposed equals composed", "e\u0301t\u00e9", "\u00e9te\u0301", 0},
      {"angstrom sign equals A with ring", "\u212b", "\u00c5", 0},
      // UTF-16 code unit order would put U+1F600 (a surrogate pair) before U+FF61.
      {"supplementary after BMP", "\uff61", "\U0001F600", -1},
      {"non-ASCII after ASCII", "z", "\u00e9", -1},
  };
  for (const auto& [name, a, b, expected] : rows) {
    // Only the sign is compared, so compareText may return any positive or negative number.
    // textBefore has to agree with it: true for a negative sign, false for a tie.
    const int got = compareText(a, b);
    EXPECT_EQ((got > 0) - (got < 0), expected) << name;
    EXPECT_EQ(textBefore(a, b), expected < 0) << name;
  }
}

// Full, locale-independent lower-casing.
TEST(LowerCaseTest, UsesFullMappingWithoutLocale) {
  struct Row {
    const char* name;
    std::string_view input;
    std::string_view expected;
  };
  // Lower-casing can depend on context and change the length. In the sigma row the last of the
  // three letters becomes the word-final form U+03C2, while the first becomes U+03C3. U+0130 grows
  // from two bytes to three, and U+1E9E shrinks from three to two, so the result cannot be written
  // over the input byte by byte.
  const Row rows[] = {
      {"ASCII", "Due TODAY", "due today"},
      {"already lower", "must", "must"},
      {"final sigma", "\u03a3\u0391\u03a3", "\u03c3\u03b1\u03c2"},
      {"dotted capital I expands", "\u0130", "i\u0307"},
      {"dotless rule not applied", "I", "i"},
      {"capital sharp s", "\u1e9e", "\u00df"},
      {"accented capitals", "H\u00c9LLO \u00c0", "h\u00e9llo \u00e0"},
      {"empty", "", ""},
  };
  for (const auto& [name, input, expected] : rows) {
    EXPECT_EQ(toLowerCase(input), expected) << name;
  }
}

// Only A-Z change: bytes of other characters pass through, whatever the locale.
TEST(LowerCaseTest, AsciiLowerCaseChangesOnlyAToZ) {
  struct Row {
    const char* name;
    std::string_view input;
    std::string_view expected;
  };
  // "@" and "[" stand directly before "A" and after "Z" in ASCII, and "`" and "{" do the same
  // around "a" to "z", so a range that is off by one changes that row.
  const Row rows[] = {
      {"scheme", "HTTPS", "https"},
      {"mixed with digits and signs", "Svn+SSH-2.0", "svn+ssh-2.0"},
      {"neighbours of the range kept", "@[`{", "@[`{"},
      {"non-ASCII capitals kept", "\u00c9T\u00c9", "\u00c9t\u00c9"},
      {"empty", "", ""},
  };
  for (const auto& [name, input, expected] : rows) {
    EXPECT_EQ(asciiLowerCase(input), expected) << name;
  }
}

// User-perceived characters: extended grapheme clusters.
TEST(GraphemeTest, CountsAndCutsWholeClusters) {
  struct Row {
    const char* name;
    std::string_view text;
    std::size_t count;
    // Counted in clusters, not bytes: cutting "a\r\nb" at 2 keeps three bytes, because CR LF
    // counts once. A cut beyond the end returns the whole text.
    std::size_t cutAt;
    std::string_view prefix;
  };
  // Five code points held together by two zero-width joiners; a cut at 1 must return them whole.
  const std::string_view family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one cluster
  // Regional indicators pair up from the left, so the four in the flags row make two clusters and
  // a cut at 1 ends after the second indicator.
  const std::string_view flag = "\U0001F1E9\U0001F1EA";                          // one cluster
  const Row rows[] = {
      {"ASCII", "abcdef", 6, 3, "abc"},
      {"combining marks stay with their letter", "e\u0301e\u0301e\u0301", 3, 2, "e\u0301e\u0301"},
      {"ZWJ family is one", family, 1, 1, family},
      {"flags are one each", "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2, 1, flag},
      {"CR LF is one", "a\r\nb", 3, 2, "a\r\n"},
      {"Hangul jamo syllable", "\u1100\u1161\u11a8x", 2, 1, "\u1100\u1161\u11a8"},
      {"cut longer than text", "ab", 2, 5, "ab"},
      {"cut to zero", "ab", 2, 0, ""},
      {"empty", "", 0, 3, ""},
  };
  for (const auto& [name, text, count, cutAt, prefix] : rows) {
    EXPECT_EQ(graphemeCount(text), count) << name;
    EXPECT_EQ(graphemePrefix(text, cutAt), prefix) << name;
  }
}

TEST(NfcTest, ComposesAndKeepsAscii) {
  // The letter "e" and U+0301 merge into U+00E9, which shortens the text from six bytes to five.
  EXPECT_EQ(toNFC("Cafe\u0301"), "Caf\u00e9");
  EXPECT_EQ(toNFC("plain"), "plain");
}

}  // namespace
}  // namespace tidewick
