// The desktop's dark style, followed live: the Settings portal's `color-scheme`, reported to whoever applies it.
#pragma once

#include <gio/gio.h>

#include <functional>

#include "handles/glib_handle.h"
#include "shell/color_scheme.h"

namespace tidewick::desktop {

/// Reads the setting once and follows its changes for as long as it lives, reporting each scheme it learns. Where no
/// portal answers (no bus, no portal, no such setting), nothing is reported.
class PortalColorScheme {
 public:
  using Report = std::function<void(ColorScheme)>;
  explicit PortalColorScheme(Report report);
  ~PortalColorScheme();
  PortalColorScheme(const PortalColorScheme&) = delete;
  PortalColorScheme& operator=(const PortalColorScheme&) = delete;

 private:
  void take(ColorSchemeStep step);
  void read(const char* method);

  static void onRead(GObject* source, GAsyncResult* result, gpointer self);
  static void onSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GVariant* parameters, gpointer self);

  Report report;
  ObjectPtr<GDBusConnection> bus;
  ObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  guint changedSubscription = 0;
  ColorSchemeFollower follower;
};

}  // namespace tidewick::desktop
