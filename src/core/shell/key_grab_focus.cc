#include "shell/key_grab_focus.h"

namespace tidewick {

bool KeyGrabFocus::stillInUse(MonotonicTime now) const {
  if (!lastFocusLoss) return false;
  const MonotonicTime reference = lastPress && *lastPress >= *lastFocusLoss ? *lastPress : now;
  return reference - *lastFocusLoss < kGrabFocusLossAllowance;
}

}  // namespace tidewick
