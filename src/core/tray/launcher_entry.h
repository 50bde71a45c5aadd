// The due count as docks and task managers read it: the com.canonical.Unity.LauncherEntry properties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tidewick {

/// The application a LauncherEntry update is about: its desktop entry's file name as an application URI.
inline constexpr std::string_view kLauncherEntryAppUri = "application://app.tidewick.Tidewick.desktop";

/// The properties sent: "count" (int64) and "count-visible" (boolean).
struct LauncherCount {
  std::int64_t count = 0;
  bool countVisible = false;

  bool operator==(const LauncherCount&) const = default;
};

/// The number of due tasks, shown exactly when there is at least one.
LauncherCount launcherCount(std::size_t dueCount);

/// Remembers what docks were last sent, so that a published task list is sent only when it changes what they show.
class LauncherBadge {
 public:
  /// The values to send after a task list with `dueCount` due tasks was published, or nothing when docks have them
  /// already. The first publication is always sent.
  std::optional<LauncherCount> published(std::size_t dueCount);
  /// What the entry answers when asked: the values last sent, and before any those of no due task (what a dock
  /// shows for an application that never sent any).
  LauncherCount current() const;

 private:
  std::optional<LauncherCount> sent;
};

/// The progress bar docks draw over the icon: the properties "progress" (double, 0 to 1) and "progress-visible"
/// (boolean).
struct LauncherProgress {
  double progress = 0;
  bool progressVisible = false;

  bool operator==(const LauncherProgress&) const = default;
};

/// The running downloads' progress as one bar: the mean of their fractions, shown while at least one runs. Updates
/// come far more often than a dock can show them, so a new value is sent only once it moved by a whole percent, or
/// the bar appears or goes.
class LauncherProgressBar {
 public:
  /// Download `id` has `fraction` of its data (clamped to 0 to 1; a new id starts running). The values to send, or
  /// nothing when docks have them near enough.
  std::optional<LauncherProgress> progressed(std::uint64_t id, double fraction);
  /// Download `id` ended, finished or not.
  std::optional<LauncherProgress> ended(std::uint64_t id);
  /// What the entry answers when asked: the values last sent, no bar before any.
  LauncherProgress current() const { return sent; }

 private:
  std::optional<LauncherProgress> send();

  std::vector<std::pair<std::uint64_t, double>> running;
  LauncherProgress sent;
};

}  // namespace tidewick
