#include "web/network_recovery.h"

#include <utility>

namespace tidewick {

void NetworkRecovery::loadFailed(LoadFailureKind kind) {
  // A cancelled load leaves the page that was there; any other failure replaces it with an error page of its own.
  if (kind == LoadFailureKind::Cancelled) return;
  pageFailedOffline = kind == LoadFailureKind::Network;
}

RecoveryAction NetworkRecovery::prepareForSleep(bool sleeping) {
  if (sleeping) return {};
  return catchUp();
}

RecoveryAction NetworkRecovery::networkAvailable(bool available) {
  const std::optional<bool> before = std::exchange(networkUp, available);
  if (!available || before != false) return {};
  return catchUp();
}

RecoveryAction NetworkRecovery::catchUp() { return RecoveryAction{true, std::exchange(pageFailedOffline, false)}; }

}  // namespace tidewick
