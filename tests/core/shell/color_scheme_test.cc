#include "shell/color_scheme.h"

#include <gtest/gtest.h>

#include <optional>

#include "handles/glib_handle.h"

namespace tidewick {
namespace {

// The value as the portal sends it, written in GVariant's text format: ReadOne and SettingChanged give the number
// in a variant, Debian 12's Read in one more.
TEST(ColorSchemeTest, ASettingValueMeansAScheme) {
  struct Row {
    const char* name;
    const char* value;
    std::optional<ColorScheme> scheme;
  };
  const Row rows[] = {
      {"prefer dark", "<uint32 1>", ColorScheme::Dark},
      {"no preference", "<uint32 0>", ColorScheme::Light},
      {"prefer light", "<uint32 2>", ColorScheme::Light},
      {"prefer dark, wrapped once more by Read", "<<uint32 1>>", ColorScheme::Dark},
      {"prefer light, wrapped once more by Read", "<<uint32 2>>", ColorScheme::Light},
      {"the bare number", "uint32 1", ColorScheme::Dark},
      {"a value with no meaning yet", "<uint32 3>", std::nullopt},
      {"the largest number", "<uint32 4294967295>", std::nullopt},
      {"a signed number", "<int32 1>", std::nullopt},
      {"a byte", "<byte 1>", std::nullopt},
      {"text", "<'prefer-dark'>", std::nullopt},
      {"a flag", "<true>", std::nullopt},
      {"a tuple holding the number", "<(uint32 1,)>", std::nullopt},
      {"wrapped past any portal", "<<<<<uint32 1>>>>>", std::nullopt},
  };
  for (const auto& [name, text, scheme] : rows) {
    const VariantPtr value{g_variant_ref_sink(g_variant_new_parsed(text))};
    EXPECT_EQ(colorSchemeFromSetting(value.get()), scheme) << name;
  }
  EXPECT_EQ(colorSchemeFromSetting(nullptr), std::nullopt) << "no answer";
}

}  // namespace
}  // namespace tidewick
