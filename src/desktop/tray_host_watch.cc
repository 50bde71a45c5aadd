#include "desktop/tray_host_watch.h"

namespace tidewick::desktop {
namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";

}  // namespace

TrayHostWatch::TrayHostWatch(TrayHostDelegate& delegate) : delegate(delegate) {
  // Tells at once (from the main loop) whether the name has an owner, then every change.
  watch = g_bus_watch_name(G_BUS_TYPE_SESSION, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, onAppeared, onVanished,
                           this, nullptr);
}

TrayHostWatch::~TrayHostWatch() {
  g_bus_unwatch_name(watch);
  forgetWatcher();
}

void TrayHostWatch::onAppeared(GDBusConnection* connection, const gchar*, const gchar* owner, gpointer self) {
  auto* watch = static_cast<TrayHostWatch*>(self);
  watch->forgetWatcher();
  watch->connection.reset(G_DBUS_CONNECTION(g_object_ref(connection)));
  watch->owner.reset(g_strdup(owner));
  watch->asking.reset(g_cancellable_new());
  // Signals from this owner only: a later watcher is followed through its own appearance.
  watch->subscription =
      g_dbus_connection_signal_subscribe(connection, owner, kWatcherInterface, nullptr, kWatcherPath, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, onHostSignal, self, nullptr);
  watch->delegate.trayHostChanged(TrayHostEvent::WatcherAppeared);
  watch->askForHost();
}

void TrayHostWatch::onVanished(GDBusConnection*, const gchar*, gpointer self) {
  auto* watch = static_cast<TrayHostWatch*>(self);
  watch->forgetWatcher();
  watch->delegate.trayHostChanged(TrayHostEvent::WatcherVanished);
}

// A host came or went: whether any is left is the watcher's to say.
void TrayHostWatch::onHostSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                                 GVariant*, gpointer self) {
  if (g_strcmp0(signal, "StatusNotifierHostRegistered") == 0 ||
      g_strcmp0(signal, "StatusNotifierHostUnregistered") == 0) {
    static_cast<TrayHostWatch*>(self)->askForHost();
  }
}

void TrayHostWatch::askForHost() {
  g_dbus_connection_call(connection.get(), owner.get(), kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, asking.get(), onHostAnswer, this);
}

void TrayHostWatch::onHostAnswer(GObject* connection, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  const VariantPtr reply{g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error)};
  const ErrorPtr failure{error};
  // Asked of a watcher that has gone, or by a watch that has ended: `self` may be gone too.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  bool registered = false;
  if (reply) {
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    const VariantPtr owned{value};
    registered = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  }
  // A watcher that cannot say has no host to show the item.
  static_cast<TrayHostWatch*>(self)->delegate.trayHostChanged(registered ? TrayHostEvent::HostRegistered
                                                                         : TrayHostEvent::HostUnregistered);
}

void TrayHostWatch::forgetWatcher() {
  if (asking) g_cancellable_cancel(asking.get());
  asking.reset();
  if (subscription) g_dbus_connection_signal_unsubscribe(connection.get(), subscription);
  subscription = 0;
  connection.reset();
  owner.reset();
}

}  // namespace tidewick::desktop
