// Every top-level window of the program carries the application's id as its Wayland app id and X11 WM_CLASS, the
// name of its desktop entry, by which compositors and task managers find the program's name and icon.
#pragma once

namespace tidewick::gtk {

/// From here on, every top-level window the process shows (its own, GTK's and the web engine's dialogs) is known to
/// the desktop as `applicationId`. The program's name (g_get_prgname, in GLib's messages and on the accessibility
/// bus) stays as it is. Call once GTK is initialised, before the first window is made.
void identifyWindowsAs(const char* applicationId);

}  // namespace tidewick::gtk
