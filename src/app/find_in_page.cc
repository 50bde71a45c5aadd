// Finding text in the page: the find bar, the engine's search and the current match's number.
#include "app/app_delegate.h"

namespace tidewick {

void AppDelegate::openFindBar() { window->showFindBar(); }

void AppDelegate::findStep(bool forward) {
  if (findInPage.text().empty()) {
    openFindBar();
    return;
  }
  // The engine moves the highlight while findInPage keeps the match number separately, so both
  // must step the same way or the label names another match.
  if (forward) {
    web->findNext();
    findInPage.next();
  } else {
    web->findPrevious();
    findInPage.previous();
  }
  window->setFindStatus(findInPage.statusText());
}

void AppDelegate::findBarTextChanged(const std::string& text) {
  findInPage.searched(text);
  // Emptied text ends the engine's search instead of starting one for "".
  if (text.empty()) {
    web->endFind();
  } else {
    web->find(text);
  }
  window->setFindStatus(findInPage.statusText());
}

void AppDelegate::findBarNext() { findStep(true); }

void AppDelegate::findBarPrevious() { findStep(false); }

void AppDelegate::findBarClosed() {
  findInPage.ended();
  web->endFind();
  window->setFindStatus(findInPage.statusText());
}

// The count comes through this callback, not from find(), so the label set when the search began
// is refreshed here.
void AppDelegate::findMatchesCounted(std::size_t count) {
  findInPage.counted(count);
  window->setFindStatus(findInPage.statusText());
}

}  // namespace tidewick
