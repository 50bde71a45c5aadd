// Whether the program's window is still the one in use when the hot key's press arrives through a key grab.
#pragma once

#include <chrono>
#include <optional>

namespace tidewick {

/// A monotonic clock's reading (GLib's microseconds); only differences between readings mean anything.
using MonotonicTime = std::chrono::microseconds;

/// How long after losing the focus a window still counts as the one in use. A global key grab takes the focus away
/// a moment before the hot key's press reaches the program, so a toggle that asks "is the window in use?" would see
/// it unfocused and bring it forward instead of hiding it.
inline constexpr MonotonicTime kGrabFocusLossAllowance = std::chrono::milliseconds(250);

/// Fed with the moments the program's windows lose the focus and the grabbed key's presses arrive; asked whether a
/// window that is not focused now still counts as the user's.
class KeyGrabFocus {
 public:
  /// A window of the program (the main window or a dialog in front of it) lost the focus at `at`.
  void focusLost(MonotonicTime at) { lastFocusLoss = at; }
  /// The grabbed key's press reached the program at `at`, as it arrived and before anything was queued.
  void grabbedKeyPressed(MonotonicTime at) { lastPress = at; }

  /// Whether the program's unfocused windows still count as the user's when asked at `now`: the last focus loss came
  /// less than the allowance before the reference moment. The reference is the last press when it came at or after
  /// the loss (the grab's own loss, measured from the press itself, so a busy main loop that runs the toggle late
  /// does not turn it into a real one); otherwise it is `now`. A reference before the loss (a clock read out of
  /// order) counts as the loss's own moment. With no loss there is nothing to count.
  bool stillInUse(MonotonicTime now) const;

 private:
  std::optional<MonotonicTime> lastFocusLoss;
  std::optional<MonotonicTime> lastPress;
};

}  // namespace tidewick
