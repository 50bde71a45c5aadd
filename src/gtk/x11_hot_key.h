// The hot key on GTK: X11's own key grab where it can be had, the desktop's GlobalShortcuts portal otherwise.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/ports.h"
#include "shell/key_grab_focus.h"

namespace tidewick::gtk {

/// Grabs `accelerator` (GTK's syntax) or binds it through the portal for as long as the answer lives; `pressed` is
/// called once per press, `outcome` once when it is known whether the key is had. `keyChanged`: an earlier key of
/// this run was given up for it (the user changed the key). `grabFocus` is told when a press of the X11 grab arrives.
std::unique_ptr<HotKey> makeHotKeyRegistration(const std::string& accelerator, bool keyChanged,
                                               std::function<void(Activation)> pressed,
                                               std::function<void(HotKeyOutcome)> outcome, KeyGrabFocus& grabFocus);

}  // namespace tidewick::gtk
