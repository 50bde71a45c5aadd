#include "web/spell_checking.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace tidewick {
namespace {

// "de_AT.UTF-8@euro" -> "de_AT".
std::string_view withoutCodesetAndModifier(std::string_view name) { return name.substr(0, name.find_first_of(".@")); }

// "de_AT" -> "de", "de_DE_frami" -> "de", "fr" -> "fr".
std::string_view languageOf(std::string_view tag) { return tag.substr(0, tag.find_first_of("_-")); }

// "de" -> "DE"; ASCII only, whatever the user's locale.
std::string asciiUpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool listed(const std::vector<std::string>& tags, std::string_view tag) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

bool hasLanguage(const std::vector<std::string>& tags, std::string_view language) {
  return std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) { return languageOf(tag) == language; });
}

std::optional<std::string> mainDictionary(std::string_view language, const std::vector<std::string>& dictionaries) {
  const std::string bare(language);
  // Prefer the language's own dictionary, with no territory ("de").
  if (listed(dictionaries, bare)) return bare;
  // Then the one of the language's own country ("de_DE", "fr_FR").
  const std::string ownTerritory = bare + "_" + asciiUpperCase(bare);
  if (listed(dictionaries, ownTerritory)) return ownTerritory;
  // Then American English, the dictionary the package recommends.
  if (bare == "en" && listed(dictionaries, "en_US")) return "en_US";
  // Then whichever of the language comes first.
  const auto first = std::find_if(dictionaries.begin(), dictionaries.end(),
                                  [&](const std::string& tag) { return languageOf(tag) == language; });
  if (first != dictionaries.end()) return *first;
  return std::nullopt;
}

}  // namespace

std::vector<std::string> spellCheckingLanguages(const std::vector<std::string>& userLanguages,
                                                const std::vector<std::string>& dictionaries) {
  std::vector<std::string> chosen;
  for (const std::string& name : userLanguages) {
    const std::string_view tag = withoutCodesetAndModifier(name);
    if (tag.empty() || tag == "C" || tag == "POSIX") continue;
    // The first of a language's names decides its dictionary; its more general forms follow it in the list.
    const std::string_view language = languageOf(tag);
    if (hasLanguage(chosen, language)) continue;
    if (listed(dictionaries, tag)) {
      chosen.emplace_back(tag);
    } else if (std::optional<std::string> main = mainDictionary(language, dictionaries)) {
      chosen.push_back(std::move(*main));
    }
  }
  if (chosen.empty()) {
    if (std::optional<std::string> english = mainDictionary("en", dictionaries)) chosen.push_back(std::move(*english));
  }
  return chosen;
}

}  // namespace tidewick
