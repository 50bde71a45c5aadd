// Catching up after the machine slept or the network was away: when to refresh the tasks and reload the page.
#pragma once

#include <optional>

#include "web/main_frame_loads.h"

namespace tidewick {

/// What a desktop event asks of the controller.
struct RecoveryAction {
  /// Fetch the task list now.
  bool refresh = false;
  /// Load the page again: the one shown is the error page of a load that failed for want of the network.
  bool reload = false;

  bool operator==(const RecoveryAction&) const = default;
};

/// Follows the main frame's failures and the desktop's sleep and network events. Waking up and the network coming
/// back both refresh at once (the periodic timer's clock stops while the machine sleeps, and a refresh that failed
/// offline waits for its next tick otherwise), and reload the page when its last load failed for a network reason.
/// A reload is asked for once per such failure: a wake that also brings the network back reloads once.
class NetworkRecovery {
 public:
  /// A main-frame load failed and the view shows its error page instead.
  void loadFailed(LoadFailureKind kind);
  /// A main-frame load finished and counts.
  void loadFinished() { pageFailedOffline = false; }
  /// logind's PrepareForSleep: true as the machine goes to sleep, false as it wakes.
  RecoveryAction prepareForSleep(bool sleeping);
  /// The network monitor's availability, once at start and then at every change. Only a change from unavailable
  /// to available acts; the first report only says where things stand.
  RecoveryAction networkAvailable(bool available);
  /// What the network monitor said last; nothing before its first report.
  std::optional<bool> lastNetworkReport() const { return networkUp; }

 private:
  RecoveryAction catchUp();

  bool pageFailedOffline = false;
  std::optional<bool> networkUp;
};

}  // namespace tidewick
