/*
 * Grants one reload, then refuses more until pageFinishedLoading clears the flag.
 */
#include "web/crash_recovery.h"

namespace tidewick {

bool CrashRecovery::shouldReload(WebProcessEnd end) {
  if (end == WebProcessEnd::EndedByUs || reloading) return false;
  reloading = true;
  return true;
}

}  // namespace tidewick
