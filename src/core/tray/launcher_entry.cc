#include "tray/launcher_entry.h"

namespace tidewick {

LauncherCount launcherCount(std::size_t dueCount) {
  return LauncherCount{static_cast<std::int64_t>(dueCount), dueCount > 0};
}

std::optional<LauncherCount> LauncherBadge::published(std::size_t dueCount) {
  const LauncherCount next = launcherCount(dueCount);
  if (sent == next) return std::nullopt;
  sent = next;
  return next;
}

LauncherCount LauncherBadge::current() const { return sent.value_or(launcherCount(0)); }

}  // namespace tidewick
