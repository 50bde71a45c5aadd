#include "text/translation.h"

#include <gtest/gtest.h>

#include <string>

namespace tidewick {
namespace {

using namespace std::string_literals;

// A translated text's "%s" takes the value byte for byte, wherever the language puts it; only the first one, and
// nothing in the value is read as a directive.
TEST(FillInTest, PutsTheValueWhereTheTranslationHasItsPlaceholder) {
  struct Row {
    const char* name;
    std::string pattern;
    std::string value;
    std::string expected;
  };
  const Row rows[] = {
      {"value first", "%s  (late)", "1. Call Ana", "1. Call Ana  (late)"},
      {"value last", "Open Tidewick  (%s)", "Alt+Space", "Open Tidewick  (Alt+Space)"},
      {"value inside", "Tidewick : tâches du jour (%s ouvre l’application)", "Alt+Space",
       "Tidewick : tâches du jour (Alt+Space ouvre l’application)"},
      {"a NUL in the value survives", "%s  (late)", "1. a\0b"s, "1. a\0b  (late)"s},
      {"directives in the value stay text", "%s  (late)", "1. 100% %s %n", "1. 100% %s %n  (late)"},
      {"only the first placeholder", "%s and %s", "x", "x and %s"},
      {"no placeholder: the pattern alone", "Today", "x", "Today"},
      {"an empty value", "(%s)", "", "()"},
  };
  for (const auto& [name, pattern, value, expected] : rows) {
    EXPECT_EQ(fillIn(pattern, value), expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
