// The hot key on GTK: X11's own key grab where it can be had, the desktop's GlobalShortcuts portal otherwise.
#pragma once

#include <functional>
#include <memory>

#include "app/ports.h"
#include "shell/key_grab_focus.h"

namespace tidewick::gtk {

/// Grabs the hot key (or binds it through the portal) for as long as the registration lives; `pressed` is called
/// once per press. `grabFocus` is told when a press of the X11 grab arrives.
std::unique_ptr<Registration> makeHotKeyRegistration(std::function<void(Activation)> pressed, KeyGrabFocus& grabFocus);

}  // namespace tidewick::gtk
