#include "web/spell_checking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tidewick {
namespace {

using Tags = std::vector<std::string>;

// The user's languages as GLib lists them for LANG=de_AT.UTF-8 and for LANGUAGE=de:fr.
const Tags kAustrian = {"de_AT.UTF-8", "de_AT", "de.UTF-8", "de", "C"};
const Tags kGermanThenFrench = {"de", "fr", "C"};
// What Debian's hunspell-de-de, hunspell-en-us and hunspell-fr install.
const Tags kDebian = {"de_BE", "de_DE", "de_LU", "en_US", "fr", "fr_BE", "fr_CA", "fr_FR"};

// One dictionary per language of the user's that has one, in the user's order: the exact tag first, then the
// language's main dictionary; English when none of the user's languages has one.
TEST(SpellCheckingLanguagesTest, OneDictionaryPerUserLanguageThatHasOne) {
  struct Row {
    const char* name;
    Tags userLanguages;
    Tags dictionaries;
    Tags expected;
  };
  const Row rows[] = {
      {"the exact tag", {"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}, kDebian, {"de_DE"}},
      {"the exact tag of another country", {"de_LU.UTF-8", "de_LU", "de", "C"}, kDebian, {"de_LU"}},
      {"a country without a dictionary takes the language's own country's", kAustrian, kDebian, {"de_DE"}},
      {"a bare language takes its own country's", {"de", "C"}, kDebian, {"de_DE"}},
      {"a bare language takes the dictionary without a country first", {"fr", "C"}, kDebian, {"fr"}},
      {"two languages in the user's order", kGermanThenFrench, kDebian, {"de_DE", "fr"}},
      {"the order is the user's, not the dictionaries'", {"fr_CA", "fr", "de_DE", "de"}, kDebian, {"fr_CA", "de_DE"}},
      {"a country's dictionary, not the bare one after it as well",
       {"fr_CA.UTF-8", "fr_CA", "fr", "C"},
       kDebian,
       {"fr_CA"}},
      {"a language without a dictionary is passed over", {"es_ES.UTF-8", "es_ES", "es", "de", "C"}, kDebian, {"de_DE"}},
      {"bare English takes the American dictionary", {"en", "C"}, {"en_AU", "en_GB", "en_US"}, {"en_US"}},
      {"British English takes its own", {"en_GB.UTF-8", "en_GB", "en", "C"}, {"en_AU", "en_GB", "en_US"}, {"en_GB"}},
      {"without the American one, the first English one", {"en", "C"}, {"en_CA", "en_GB"}, {"en_CA"}},
      {"codeset and modifier do not count", {"de_DE.ISO-8859-15@euro", "de_DE@euro", "C"}, kDebian, {"de_DE"}},
      {"a variant's dictionary serves its language", {"de", "C"}, {"de_DE_frami"}, {"de_DE_frami"}},
      {"no language of the user's has one: English", {"es_ES.UTF-8", "es_ES", "es", "C"}, kDebian, {"en_US"}},
      {"the C locale: English", {"C"}, kDebian, {"en_US"}},
      {"POSIX names no language", {"POSIX"}, kDebian, {"en_US"}},
      {"no list at all: English", {}, kDebian, {"en_US"}},
      {"nothing installed", kAustrian, {}, {}},
      {"no English to fall back on", {"es", "C"}, {"de_DE", "fr"}, {}},
      {"a name listed twice counts once", {"de_DE", "de_DE", "de"}, kDebian, {"de_DE"}},
      {"a language taken already is not taken again", {"de_LU", "de_AT", "de"}, kDebian, {"de_LU"}},
      {"one dictionary per language, chosen by its first name", {"de_LU", "de_DE"}, kDebian, {"de_LU"}},
      {"a language code is not a prefix match", {"d", "C"}, kDebian, {"en_US"}},
      {"an empty name is skipped", {"", "fr_FR"}, kDebian, {"fr_FR"}},
  };
  for (const auto& [name, userLanguages, dictionaries, expected] : rows) {
    EXPECT_EQ(spellCheckingLanguages(userLanguages, dictionaries), expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
