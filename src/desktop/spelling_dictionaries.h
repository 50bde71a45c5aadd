// What the spell checker can check in: the session's languages and the dictionaries installed for it.
#pragma once

#include <string>
#include <vector>

namespace tidewick::desktop {

/// The session's language names, most wanted first, as GLib reads them from LANGUAGE, LC_ALL, LC_MESSAGES and
/// LANG: "de_AT.UTF-8", "de_AT", "de.UTF-8", "de", "C".
std::vector<std::string> sessionLanguageNames();

/// The tags of the dictionaries the spell checker library (enchant, which WebKit checks through) finds installed:
/// "de_DE", "en_US", ... in the order it lists them.
std::vector<std::string> installedSpellingDictionaries();

}  // namespace tidewick::desktop
