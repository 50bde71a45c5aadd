// The machine's sleep and the network, for the controller: logind's PrepareForSleep on the system bus and GLib's
// network monitor.
#pragma once

#include <gio/gio.h>

#include "app/ports.h"
#include "handles/glib_handle.h"

namespace tidewick::desktop {

/// Listens while it lives. Without a system bus or logind, no sleep signal ever comes; the network monitor is
/// always there (it falls back to the kernel's routes where NetworkManager is missing).
class SystemWatch : public Registration {
 public:
  /// Tells `delegate` the network's availability now, before it returns.
  explicit SystemWatch(SystemDelegate& delegate);
  ~SystemWatch() override;
  SystemWatch(const SystemWatch&) = delete;
  SystemWatch& operator=(const SystemWatch&) = delete;

 private:
  static void onSystemBus(GObject* source, GAsyncResult* result, gpointer self);
  static void onPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                GVariant* parameters, gpointer self);
  static void onNetworkAvailable(GObject* monitor, GParamSpec*, gpointer self);

  SystemDelegate& delegate;
  ObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  ObjectPtr<GDBusConnection> systemBus;
  guint sleepSubscription = 0;
  GNetworkMonitor* monitor;
  gulong availabilityHandler = 0;
};

}  // namespace tidewick::desktop
