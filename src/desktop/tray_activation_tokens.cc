/*
 * Intercepts one D-Bus method call in a connection filter and keeps its string argument until
 * take() collects it. The filter stores the token on GDBus's thread while take() empties it on the
 * caller's, so both hold the shared lock. A newer token replaces one not yet collected.
 */
#include "desktop/tray_activation_tokens.h"

#include <optional>
#include <utility>

#include "startup/startup_id.h"

namespace tidewick::desktop {
namespace {

constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kProvideToken[] = "ProvideXdgActivationToken";

}  // namespace

TrayActivationTokens::TrayActivationTokens(GDBusConnection* connection) {
  if (!connection) return;
  bus.reset(G_DBUS_CONNECTION(g_object_ref(connection)));
  shared = new Shared;
  // From here the filter owns the shared state: GDBus runs this deleter once the removed filter is
  // no longer in use, so the destructor must not delete it.
  filterId =
      g_dbus_connection_add_filter(bus.get(), filter, shared, [](gpointer data) { delete static_cast<Shared*>(data); });
}

TrayActivationTokens::~TrayActivationTokens() {
  if (bus) g_dbus_connection_remove_filter(bus.get(), filterId);
}

std::string TrayActivationTokens::take() {
  if (!shared) return "";
  const std::lock_guard<std::mutex> held(shared->lock);
  return std::exchange(shared->token, "");
}

// On GDBus's thread. The call is answered here and goes no further: the library's object would refuse it.
GDBusMessage* TrayActivationTokens::filter(GDBusConnection* bus, GDBusMessage* message, gboolean incoming,
                                           gpointer data) {
  if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
      g_strcmp0(g_dbus_message_get_interface(message), kItemInterface) != 0 ||
      g_strcmp0(g_dbus_message_get_member(message), kProvideToken) != 0) {
    return message;
  }
  GVariant* body = g_dbus_message_get_body(message);
  // A filter that returns null has consumed the message and must release it. The body and the
  // string read from it are borrowed, valid until this handle drops at return.
  const ObjectPtr<GDBusMessage> unwanted{message};
  ObjectPtr<GDBusMessage> answer;
  if (body && g_variant_is_of_type(body, G_VARIANT_TYPE("(s)"))) {
    const gchar* given = nullptr;
    g_variant_get(body, "(&s)", &given);
    auto* shared = static_cast<Shared*>(data);
    const std::lock_guard<std::mutex> held(shared->lock);
    // A string that yields no token also clears the earlier one, yet still gets a normal reply.
    shared->token = trayActivationToken(given).value_or("");
    answer.reset(g_dbus_message_new_method_reply(message));
  } else {
    answer.reset(g_dbus_message_new_method_error(message, "org.freedesktop.DBus.Error.InvalidArgs",
                                                 "ProvideXdgActivationToken takes one string"));
  }
  // The caller needs no answer when it asked for none.
  if (!(g_dbus_message_get_flags(message) & G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED)) {
    g_dbus_connection_send_message(bus, answer.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
  }
  return nullptr;
}

}  // namespace tidewick::desktop
