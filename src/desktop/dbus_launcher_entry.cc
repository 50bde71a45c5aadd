/*
 * Publishes the launcher count and progress on D-Bus, and remembers both so that Query can answer
 * at any time with what the Update signals last carried. setCount() and setProgress() each store
 * their value and then broadcast only their own half of the properties. values() builds the
 * message body for signal and reply alike.
 */
#include "desktop/dbus_launcher_entry.h"

#include <string>

#include "tray/launcher_entry.h"

namespace tidewick::desktop {
namespace {

constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";

constexpr const char* kInterfaceXml = R"(<node>
  <interface name="com.canonical.Unity.LauncherEntry">
    <method name="Query">
      <arg name="app_uri" type="s" direction="out"/>
      <arg name="properties" type="a{sv}" direction="out"/>
    </method>
    <signal name="Update">
      <arg name="app_uri" type="s"/>
      <arg name="properties" type="a{sv}"/>
    </signal>
  </interface>
</node>)";

// Parsed on the first call and kept for the life of the process. The XML has to stay well formed
// with this interface first in it, as index 0 is taken directly.
GDBusInterfaceInfo* interfaceInfo() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
  return node->interfaces[0];
}

}  // namespace

// Nothing is emitted here: a dock learns the initial count only by calling Query, until the first
// setCount().
DBusLauncherEntry::DBusLauncherEntry(GDBusConnection* connection, const LauncherCount& initial)
    : connection(G_DBUS_CONNECTION(g_object_ref(connection))), current(initial) {
  static const GDBusInterfaceVTable vtable = {onCall, nullptr, nullptr, {}};
  // Failing here (the path taken) leaves docks the signal alone.
  registration = g_dbus_connection_register_object(connection, kLauncherEntryPath, interfaceInfo(), &vtable, this,
                                                   nullptr, nullptr);
}

DBusLauncherEntry::~DBusLauncherEntry() {
  // An id of 0 means the registration failed, so there is nothing to take back. Otherwise the
  // object must go before `this` does, since onCall gets it as a bare pointer.
  if (registration) g_dbus_connection_unregister_object(connection.get(), registration);
}

// An Update carries the properties it changes; a dock keeps the others as they were.
void DBusLauncherEntry::setCount(const LauncherCount& count) {
  current = count;
  // The null destination makes this a broadcast. The call takes over the floating variant that
  // values() returns, so nothing is freed here.
  g_dbus_connection_emit_signal(connection.get(), nullptr, kLauncherEntryPath, kInterface, "Update",
                                values(true, false), nullptr);
}

void DBusLauncherEntry::setProgress(const LauncherProgress& next) {
  progress = next;
  g_dbus_connection_emit_signal(connection.get(), nullptr, kLauncherEntryPath, kInterface, "Update",
                                values(false, true), nullptr);
}

// Returns a floating reference for the GLib call it is passed to. A visible count of 3 with
// withCount alone gives the URI and {"count": 3, "count-visible": true}.
GVariant* DBusLauncherEntry::values(bool withCount, bool withProgress) const {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  if (withCount) {
    g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(current.count));
    g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(current.countVisible));
  }
  if (withProgress) {
    g_variant_builder_add(&properties, "{sv}", "progress", g_variant_new_double(progress.progress));
    g_variant_builder_add(&properties, "{sv}", "progress-visible", g_variant_new_boolean(progress.progressVisible));
  }
  const std::string uri(kLauncherEntryAppUri);
  // g_variant_new ends the builder and releases its contents, so no separate clear is needed.
  return g_variant_new("(sa{sv})", uri.c_str(), &properties);
}

void DBusLauncherEntry::onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                               GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
  if (g_strcmp0(method, "Query") == 0) {
    // The bar only while it shows: no bar is what a dock assumes of an entry that never sent one.
    auto* entry = static_cast<DBusLauncherEntry*>(self);
    g_dbus_method_invocation_return_value(invocation, entry->values(true, entry->progress.progressVisible));
    return;
  }
  // Each invocation must be answered exactly once, and the answering call consumes it; hence the
  // return after the Query branch.
  g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
}

}  // namespace tidewick::desktop
