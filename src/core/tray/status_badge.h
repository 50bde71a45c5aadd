// The number drawn into the tray icon, and the files of the icons drawn with it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tidewick {

/// Counts above this show as this number and a "+": a small badge has room for three characters.
inline constexpr std::size_t kBadgeLimit = 99;

/// What the badge on the tray icon shows for `dueCount` due tasks: nothing at zero (the plain icon), the decimal
/// count up to kBadgeLimit, "99+" past it.
std::string statusBadge(std::size_t dueCount);

/// The file name of the icon drawn with `badge` (a statusBadge text, not empty): one per badge, so that a panel
/// which caches icons by name loads the new drawing.
std::string badgeIconFileName(std::string_view badge);

/// Whether `fileName` is one that badgeIconFileName makes.
bool isBadgeIconFileName(std::string_view fileName);

/// Which of `files` (the names in the badge icons' folder) to remove once `shown` is the icon shown and `previous`
/// the one before it ("" for none): every other badge icon. The previous one stays because a panel may still be
/// loading it; files the badge icons do not name are never ours to remove.
std::vector<std::string> staleBadgeIcons(const std::vector<std::string>& files, std::string_view shown,
                                         std::string_view previous);

}  // namespace tidewick
