/*
 * Copies the name lists GLib and enchant report into strings the caller owns, so nothing borrowed
 * from either library outlives a call.
 */
#include "desktop/spelling_dictionaries.h"

#include <enchant.h>
#include <glib.h>

#include "handles/handle.h"

namespace tidewick::desktop {

std::vector<std::string> sessionLanguageNames() {
  std::vector<std::string> names;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) names.emplace_back(*name);
  return names;
}

std::vector<std::string> installedSpellingDictionaries() {
  std::vector<std::string> tags;
  const Handle<EnchantBroker, enchant_broker_free> broker{enchant_broker_init()};
  // Without a broker the result is an empty list, the same as when no dictionary is installed.
  if (!broker) return tags;
  enchant_broker_list_dicts(
      broker.get(),
      [](const char* const tag, const char* const, const char* const, const char* const, void* found) {
        static_cast<std::vector<std::string>*>(found)->emplace_back(tag);
      },
      &tags);
  return tags;
}

}  // namespace tidewick::desktop
