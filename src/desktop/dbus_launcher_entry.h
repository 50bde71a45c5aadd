// The application's com.canonical.Unity.LauncherEntry on the session bus: the Update signal that docks and task
// managers listen for, and the Query method they may call.
#pragma once

#include <gio/gio.h>

#include "app/ports.h"
#include "handles/glib_handle.h"

namespace tidewick::desktop {

/// Where the entry is exported, under the application's own object path.
inline constexpr const char* kLauncherEntryPath = "/app/tidewick/Tidewick/LauncherEntry";

class DBusLauncherEntry : public LauncherEntry {
 public:
  DBusLauncherEntry(GDBusConnection* connection, const LauncherCount& initial);
  ~DBusLauncherEntry() override;

  void setCount(const LauncherCount& count) override;
  void setProgress(const LauncherProgress& progress) override;

 private:
  static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                     GDBusMethodInvocation* invocation, gpointer self);
  /// The entry's (app URI, properties) pair, as Update and Query carry it, with the count's properties, the
  /// progress bar's or both.
  GVariant* values(bool withCount, bool withProgress) const;

  ObjectPtr<GDBusConnection> connection;
  guint registration = 0;
  LauncherCount current;
  LauncherProgress progress;
};

}  // namespace tidewick::desktop
