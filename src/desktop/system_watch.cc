#include "desktop/system_watch.h"

namespace tidewick::desktop {

SystemWatch::SystemWatch(SystemDelegate& delegate) : delegate(delegate), monitor(g_network_monitor_get_default()) {
  // "network-changed" alone misses a change that NetworkManager makes: its monitor only notifies the property.
  availabilityHandler = g_signal_connect(monitor, "notify::network-available", G_CALLBACK(onNetworkAvailable), this);
  delegate.networkAvailabilityChanged(g_network_monitor_get_network_available(monitor));
  // The system bus may be slow to answer, or missing (a container, a session without one); neither holds up start.
  g_bus_get(G_BUS_TYPE_SYSTEM, cancellable.get(), onSystemBus, this);
}

SystemWatch::~SystemWatch() {
  g_cancellable_cancel(cancellable.get());
  g_signal_handler_disconnect(monitor, availabilityHandler);
  if (systemBus && sleepSubscription) g_dbus_connection_signal_unsubscribe(systemBus.get(), sleepSubscription);
}

void SystemWatch::onSystemBus(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  ObjectPtr<GDBusConnection> bus{g_bus_get_finish(result, &error)};
  const ErrorPtr failure{error};
  if (!bus) return;  // cancelled, or no system bus: no sleep signals
  auto* self = static_cast<SystemWatch*>(data);
  self->systemBus = std::move(bus);
  self->sleepSubscription = g_dbus_connection_signal_subscribe(
      self->systemBus.get(), "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
      "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onPrepareForSleep, self, nullptr);
}

void SystemWatch::onPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                    GVariant* parameters, gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean sleeping = FALSE;
  g_variant_get(parameters, "(b)", &sleeping);
  static_cast<SystemWatch*>(data)->delegate.prepareForSleep(sleeping);
}

void SystemWatch::onNetworkAvailable(GObject* monitor, GParamSpec*, gpointer data) {
  static_cast<SystemWatch*>(data)->delegate.networkAvailabilityChanged(
      g_network_monitor_get_network_available(G_NETWORK_MONITOR(monitor)));
}

}  // namespace tidewick::desktop
