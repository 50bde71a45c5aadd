// The due count as docks and task managers read it: the com.canonical.Unity.LauncherEntry properties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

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

}  // namespace tidewick
