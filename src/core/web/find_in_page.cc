#include "web/find_in_page.h"

#include "text/translation.h"

namespace tidewick {

std::string findStatusText(std::optional<std::size_t> current, std::optional<std::size_t> count) {
  if (!count) return "";
  // TRANSLATORS: shown in the find bar when the text searched for is nowhere in the page.
  if (*count == 0 || !current) return _("No matches");
  // TRANSLATORS: the current match and the number of matches in the find bar: "2 of 3".
  return formatText(g_dngettext(GETTEXT_PACKAGE, "%zu of %zu", "%zu of %zu", static_cast<unsigned long>(*count)),
                    *current, *count);
}

// TRANSLATORS: the find bar's search field, as screen readers name it.
std::string findFieldName() { return _("Find in page"); }

void FindInPage::searched(const std::string& text) {
  searchedText = text;
  matches.reset();
  index = 0;
  // An empty text is no search: the engine is not asked to count it.
  if (!text.empty()) ++countsAwaited;
}

void FindInPage::counted(std::size_t count) {
  if (countsAwaited == 0) return;  // an answer to no search of ours, or to one ended since
  if (--countsAwaited > 0) return;
  if (searchedText.empty()) return;
  matches = count;
  index = 0;
}

void FindInPage::next() {
  if (!matches || *matches == 0) return;
  index = (index + 1) % *matches;
}

void FindInPage::previous() {
  if (!matches || *matches == 0) return;
  index = (index + *matches - 1) % *matches;
}

void FindInPage::ended() {
  searchedText.clear();
  matches.reset();
  index = 0;
}

std::optional<std::size_t> FindInPage::current() const {
  if (!matches || *matches == 0) return std::nullopt;
  return index + 1;
}

std::optional<std::size_t> FindInPage::count() const { return matches; }

std::string FindInPage::statusText() const { return findStatusText(current(), count()); }

}  // namespace tidewick
