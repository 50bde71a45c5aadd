#include "gtk/window_identity.h"

#include <X11/Xutil.h>
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace tidewick::gtk {
namespace {

const char* identity = nullptr;

bool isTopLevel(const GValue* instance, GdkWindow** window) {
  GObject* object = static_cast<GObject*>(g_value_get_object(instance));
  if (!GTK_IS_WINDOW(object)) return false;
  if (gtk_window_get_window_type(GTK_WINDOW(object)) != GTK_WINDOW_TOPLEVEL) return false;
  *window = gtk_widget_get_window(GTK_WIDGET(object));
  return *window != nullptr;
}

// GDK names an X window after g_get_prgname as it creates it; the name is replaced before the window is mapped,
// which is when window managers read it.
gboolean afterRealize(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  GdkWindow* window = nullptr;
  if (!isTopLevel(&values[0], &window) || !GDK_IS_X11_WINDOW(window)) return TRUE;
  XClassHint hint{const_cast<char*>(identity), const_cast<char*>(identity)};
  XSetClassHint(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), &hint);
  return TRUE;
}

// GTK 3 makes a Wayland window's toplevel anew at every show, with g_get_prgname as its app id; the id given here
// goes with the window's first frame, which follows.
gboolean afterMap(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  GdkWindow* window = nullptr;
  if (!isTopLevel(&values[0], &window) || !GDK_IS_WAYLAND_WINDOW(window)) return TRUE;
  gdk_wayland_window_set_application_id(window, identity);
  return TRUE;
}

}  // namespace

void identifyWindowsAs(const char* applicationId) {
  if (identity) return;
  identity = applicationId;
  // Emission hooks run after a signal's first-run class handler: GTK's realize has made the GdkWindow, its map
  // has shown it.
  const gpointer widgetClass = g_type_class_ref(GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, afterRealize, nullptr, nullptr);
  g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, afterMap, nullptr, nullptr);
  g_type_class_unref(widgetClass);
}

}  // namespace tidewick::gtk
