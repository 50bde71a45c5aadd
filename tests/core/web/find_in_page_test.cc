/*
 * Replays short event scripts against a FindInPage and compares the status text left at the end; a
 * second test checks the formatting of the numbers alone. Each row gets a fresh object, so no
 * search or late count carries over from one row to the next.
 */
#include "web/find_in_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tidewick {
namespace {

// One event per letter: "s<text>" a search, "c<n>" a count, "n" next, "p" previous, "e" the bar closed.
std::string afterEvents(const std::vector<std::string>& events) {
  FindInPage find;
  for (const std::string& event : events) {
    // The first letter picks the call and the rest is its argument, so "s" alone searches for
    // empty text and "c9" reports nine matches. A letter with no case here is skipped without
    // failing the test.
    switch (event[0]) {
      case 's': find.searched(event.substr(1)); break;
      // Needs digits after the letter: std::stoul throws when there are none.
      case 'c': find.counted(std::stoul(event.substr(1))); break;
      case 'n': find.next(); break;
      case 'p': find.previous(); break;
      case 'e': find.ended(); break;
    }
  }
  return find.statusText();
}

TEST(FindInPageTest, CurrentMatchFollowsSearchesCountsAndSteps) {
  struct Row {
    const char* name;
    std::vector<std::string> events;
    std::string status;
  };
  // Counts carry no mark of their search, so they are matched by order of arrival. In {"st",
  // "sti", "c9", "c2"} two searches are waiting: 9 answers "t" and is dropped, 2 answers "ti",
  // giving "1 of 2". Closing the bar does not take back a count still due, which is why "c5" is
  // dropped after "sa", "e", "sb".
  const Row rows[] = {
      {"nothing searched", {}, ""},
      {"searched, not counted yet", {"stide"}, ""},
      {"a new search starts at the first match", {"stide", "c3"}, "1 of 3"},
      {"next", {"stide", "c3", "n"}, "2 of 3"},
      {"next past the last wraps to the first", {"stide", "c3", "n", "n", "n"}, "1 of 3"},
      {"previous from the first wraps to the last", {"stide", "c3", "p"}, "3 of 3"},
      {"previous after next", {"stide", "c3", "n", "n", "p"}, "2 of 3"},
      {"one match stays the one", {"stide", "c1", "n", "p"}, "1 of 1"},
      {"no match", {"sxyz", "c0"}, "No matches"},
      {"steps without matches change nothing", {"sxyz", "c0", "n", "p"}, "No matches"},
      {"steps before the count are lost with the search", {"stide", "n", "n", "c3"}, "1 of 3"},
      {"typing on: the older search's count is not the newer's", {"st", "sti", "c9", "c2"}, "1 of 2"},
      {"typing on: status waits for the newest count", {"st", "sti", "c9"}, ""},
      {"a new search starts again at the first match", {"stide", "c3", "n", "stides", "c2"}, "1 of 2"},
      {"the text emptied: no search", {"st", "c4", "s"}, ""},
      {"the text emptied before its count came", {"st", "s", "c4"}, ""},
      {"closed", {"stide", "c3", "n", "e"}, ""},
      {"a count after closing is nobody's", {"stide", "e", "c3"}, ""},
      {"a search after closing takes its own count, not the late one", {"sa", "e", "sb", "c5", "c2"}, "1 of 2"},
      {"a count that no search asked for", {"c3"}, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(afterEvents(row.events), row.status) << row.name;
}

TEST(FindInPageTest, StatusTextOfNumbers) {
  // An absent total and a total of zero differ: the first gives empty text, the second "No
  // matches".
  EXPECT_EQ(findStatusText(std::nullopt, std::nullopt), "");
  EXPECT_EQ(findStatusText(std::nullopt, 0), "No matches");
  EXPECT_EQ(findStatusText(12, 140), "12 of 140");
}

}  // namespace
}  // namespace tidewick
