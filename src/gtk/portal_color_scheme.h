// The desktop's dark style, followed live: the Settings portal's `color-scheme` into GTK's dark-theme preference,
// which the web view also follows for the page's `prefers-color-scheme`.
#pragma once

#include <gio/gio.h>

#include "handles/glib_handle.h"

namespace tidewick::gtk {

/// Reads the setting once and follows its changes for as long as it lives. Where no portal answers (no bus, no
/// portal, no such setting), GTK's own settings are left as they are. Needs GTK initialised.
class PortalColorScheme {
 public:
  PortalColorScheme();
  ~PortalColorScheme();
  PortalColorScheme(const PortalColorScheme&) = delete;
  PortalColorScheme& operator=(const PortalColorScheme&) = delete;

 private:
  void read(const char* method);
  void apply(GVariant* value);

  static void onRead(GObject* source, GAsyncResult* result, gpointer self);
  static void onSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GVariant* parameters, gpointer self);

  ObjectPtr<GDBusConnection> bus;
  ObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  guint changedSubscription = 0;
  // A change signalled before the first read answered is newer than that answer.
  bool changeSeen = false;
  // The portal has no ReadOne: its older Read is asked instead.
  bool readFallback = false;
};

}  // namespace tidewick::gtk
