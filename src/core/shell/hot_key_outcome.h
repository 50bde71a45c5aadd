// How asking for the hot key ended, which both the ways of asking and the notice speak of.
#pragma once

namespace tidewick {

/// How asking for the hot key ended.
enum class HotKeyOutcome {
  /// The key works: grabbed on X11, or bound by the portal.
  Had,
  /// Another program holds the key on X11, and no portal offers global shortcuts.
  Taken,
  /// A display without a key grab of its own (Wayland) and no portal offering global shortcuts.
  NoPortal,
  /// The portal was asked and bound nothing (declined, cancelled, or failed).
  NotBound,
};

}  // namespace tidewick
