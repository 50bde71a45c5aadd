/*
 * Makes the badge text for a due count, the icon file name for that text, and the list of older
 * icon files to remove. badgeIconFileName and isBadgeIconFileName share the prefix, the suffix and
 * the spelling of "+", and staleBadgeIcons relies on them agreeing: a name the check does not
 * recognize is never listed.
 */
#include "tray/status_badge.h"

#include <algorithm>

namespace tidewick {
namespace {

constexpr std::string_view kPrefix = "app.tidewick.Tidewick-badge-";
constexpr std::string_view kSuffix = ".png";
// "+" is fine in a file name, but panels that treat the name as an icon name may not take it.
constexpr std::string_view kMore = "plus";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string statusBadge(std::size_t dueCount) {
  if (dueCount == 0) return "";
  if (dueCount > kBadgeLimit) return std::to_string(kBadgeLimit) + "+";
  return std::to_string(dueCount);
}

std::string badgeIconFileName(std::string_view badge) {
  std::string name(kPrefix);
  for (const char c : badge) {
    if (c == '+') {
      name += kMore;
    } else {
      name += c;
    }
  }
  name += kSuffix;
  return name;
}

bool isBadgeIconFileName(std::string_view fileName) {
  // With this check the length computed below cannot wrap under zero.
  if (fileName.size() < kPrefix.size() + kSuffix.size()) return false;
  if (!fileName.starts_with(kPrefix) || !fileName.ends_with(kSuffix)) return false;
  std::string_view badge = fileName.substr(kPrefix.size(), fileName.size() - kPrefix.size() - kSuffix.size());
  if (badge.ends_with(kMore)) badge.remove_suffix(kMore.size());
  // "99plus" has become "99" here. A bare "plus" has become empty and needs its own test, because
  // all_of is true for an empty range.
  return !badge.empty() && std::all_of(badge.begin(), badge.end(), isDigit);
}

std::vector<std::string> staleBadgeIcons(const std::vector<std::string>& files, std::string_view shown,
                                         std::string_view previous) {
  std::vector<std::string> stale;
  for (const std::string& file : files) {
    // `shown` and `previous` are compared as whole file names, not as badge texts.
    if (!isBadgeIconFileName(file) || file == shown || file == previous) continue;
    stale.push_back(file);
  }
  return stale;
}

}  // namespace tidewick
