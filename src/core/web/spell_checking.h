// The languages the text fields' spell checker checks in, from the user's languages and the installed
// dictionaries.
#pragma once

#include <string>
#include <vector>

namespace tidewick {

/// The dictionaries to check in, one per language of the user's that has one, in the user's order.
///
/// `userLanguages` are the session's language names as GLib lists them, most wanted first, each followed by its
/// more general forms: "de_AT.UTF-8", "de_AT", "de.UTF-8", "de", "C". `dictionaries` are the installed
/// dictionaries' tags as the spell checker names them: "de_DE", "en_US", "fr", "pt_BR".
///
/// A name's codeset and modifier do not count ("de_AT.UTF-8@euro" is "de_AT"); "C" and "POSIX" name no language.
/// Each language gets one dictionary, chosen by its first name: the dictionary of exactly that tag, failing that
/// the language's main dictionary: its tag without a territory ("de"), then the one whose territory is the
/// language's own code ("de_DE"), then "en_US" for English, then the first of the language in `dictionaries`.
/// With no dictionary for any of the user's languages, English's main dictionary; none when there is no English
/// one either.
std::vector<std::string> spellCheckingLanguages(const std::vector<std::string>& userLanguages,
                                                const std::vector<std::string>& dictionaries);

}  // namespace tidewick
