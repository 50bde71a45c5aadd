// Finding text in the page: which match is the current one, and what the find bar says about it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tidewick {

/// What the find bar's label says, in the user's language: "2 of 3" while there are matches, "No matches" when the
/// text is in the page nowhere, and nothing ("") while there is no text or its count has not come yet.
std::string findStatusText(std::optional<std::size_t> current, std::optional<std::size_t> count);

/// The find bar's field, as screen readers name it: "Find in page".
std::string findFieldName();

/// The engine counts a search's matches but does not say which one it selected: this follows the searches, their
/// counts and the steps between matches, fed in the order they happen, and keeps the current match's number.
///
/// A search's count is answered after the search, and a later search may be asked for before it comes (the user
/// types on): only the count answering the latest search is taken. A new search selects the first match; a step
/// past the last match comes back to the first, a step back from the first goes to the last (the engine wraps
/// around too).
class FindInPage {
 public:
  /// A new search for `text` was asked for ("" ends the search).
  void searched(const std::string& text);
  /// The engine counted the matches of the oldest search still waiting for its count.
  void counted(std::size_t count);
  void next();
  void previous();
  /// The find bar closed: nothing is searched for any more.
  void ended();

  const std::string& text() const { return searchedText; }
  /// 1 for the first match; nothing while there is no count or no match.
  std::optional<std::size_t> current() const;
  /// The latest search's count, nothing while it has not come.
  std::optional<std::size_t> count() const;
  /// findStatusText of the two.
  std::string statusText() const;

 private:
  std::string searchedText;
  std::size_t countsAwaited = 0;
  std::optional<std::size_t> matches;
  std::size_t index = 0;  // 0-based, meaningful while matches > 0
};

}  // namespace tidewick
