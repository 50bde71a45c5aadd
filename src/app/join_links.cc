// Join links handed to the application.
#include "links/join_link.h"
#include "app/app_delegate.h"

namespace tidewick {

void AppDelegate::openURLs(const std::vector<std::string>& urls) {
  std::optional<std::string> target = joinTarget(urls, address.home);
  if (!target) return;
  if (!web) {
    // Launch loads it in place of the home page.
    pendingJoin = std::move(target);
    return;
  }
  web->load(*target);
  show();
}

}  // namespace tidewick
