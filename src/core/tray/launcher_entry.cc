/*
 * Turns due counts and download fractions into the values docks are sent, and holds back those
 * that differ too little. LauncherBadge compares whole values; LauncherProgressBar keeps one
 * fraction per running id, and both progressed and ended finish in send, which compares the mean
 * with the one last sent. A returned value is recorded as sent at once, so the caller has to
 * deliver it.
 */
#include "tray/launcher_entry.h"

#include <algorithm>
#include <cmath>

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

std::optional<LauncherProgress> LauncherProgressBar::progressed(std::uint64_t id, double fraction) {
  // NaN as well: an engine's estimate of a file of unknown length.
  if (!(fraction >= 0)) fraction = 0;
  if (fraction > 1) fraction = 1;
  const auto found = std::find_if(running.begin(), running.end(), [id](const auto& each) { return each.first == id; });
  if (found == running.end()) {
    running.emplace_back(id, fraction);
  } else {
    found->second = fraction;
  }
  return send();
}

std::optional<LauncherProgress> LauncherProgressBar::ended(std::uint64_t id) {
  const auto found = std::find_if(running.begin(), running.end(), [id](const auto& each) { return each.first == id; });
  if (found == running.end()) return std::nullopt;
  // The mean is taken over what still runs, so the bar can move back: 1.0 and 0.2 show 0.6, and
  // 0.2 once the first ends.
  running.erase(found);
  return send();
}

std::optional<LauncherProgress> LauncherProgressBar::send() {
  LauncherProgress next;
  if (!running.empty()) {
    double sum = 0;
    for (const auto& [id, fraction] : running) sum += fraction;
    next = LauncherProgress{sum / static_cast<double>(running.size()), true};
  }
  // Small steps add up, since the comparison is with the value last sent. The 1e-9 lets a step of
  // one percent pass despite rounding, and reaching 1 is sent even from 0.995.
  const bool nearEnough = next.progressVisible == sent.progressVisible &&
                          std::abs(next.progress - sent.progress) < 0.01 - 1e-9 &&
                          (next.progress < 1 || sent.progress >= 1);
  if (nearEnough) return std::nullopt;
  sent = next;
  return next;
}

}  // namespace tidewick
