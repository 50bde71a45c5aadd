// The GtkApplication of the program: GTK's own, reading also the Wayland activation token of a forwarded request.
#pragma once

#include <gtk/gtk.h>

namespace tidewick::gtk {

/// A GtkApplication that, on Wayland, also takes the "activation-token" of a request forwarded by another process
/// (launchers and newer toolkits send it; GTK 3 itself reads only "desktop-startup-id").
GtkApplication* newTidewickApplication(const char* id, GApplicationFlags flags);

}  // namespace tidewick::gtk
