// The machine's sleep and the network's comings and goings.
#include "app/app_delegate.h"

namespace tidewick {

void AppDelegate::prepareForSleep(bool sleeping) { catchUp(networkRecovery.prepareForSleep(sleeping)); }

void AppDelegate::networkAvailabilityChanged(bool available) { catchUp(networkRecovery.networkAvailable(available)); }

void AppDelegate::catchUp(RecoveryAction action) {
  if (action.reload) web->reload();
  // Joins a refresh already in flight: waking often brings the network back at the same moment. A storm of wakes or
  // returns is spaced by the schedule.
  if (action.refresh) ask(RefreshAsk::CatchUp);
}

}  // namespace tidewick
