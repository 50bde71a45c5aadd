/*
 * Follows one portal setting by feeding each event (the start, a read's answer or failure, a
 * change signal) to a follower and carrying out the step it returns in take(). A step may start
 * another asynchronous read, whose outcome comes back to take() through onRead, or hand a scheme
 * to the report. The callbacks get a bare pointer to the object, so the destructor cancels a
 * pending read and ends the subscription.
 */
#include "desktop/portal_color_scheme.h"

#include <optional>
#include <string>
#include <utility>

#include "shell/color_scheme.h"

namespace tidewick::desktop {
namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettingsInterface[] = "org.freedesktop.portal.Settings";

}  // namespace

PortalColorScheme::PortalColorScheme(Report report)
    : report(std::move(report)), bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
  // read() needs a bus, so without one the follower is never started.
  if (!bus) return;
  const std::string scope(kAppearanceNamespace);
  // Subscribed before the first read, so that no change between the two is missed.
  changedSubscription =
      g_dbus_connection_signal_subscribe(bus.get(), kPortalName, kSettingsInterface, "SettingChanged", kPortalPath,
                                         scope.c_str(), G_DBUS_SIGNAL_FLAGS_NONE, onSettingChanged, this, nullptr);
  take(follower.started());
}

PortalColorScheme::~PortalColorScheme() {
  // A cancelled read still runs onRead later, which finds the cancellation error and leaves the
  // object alone.
  g_cancellable_cancel(cancellable.get());
  if (bus && changedSubscription) g_dbus_connection_signal_unsubscribe(bus.get(), changedSubscription);
}

void PortalColorScheme::take(ColorSchemeStep step) {
  switch (step.action) {
    case ColorSchemeStep::Action::Nothing: return;
    case ColorSchemeStep::Action::AskReadOne: read("ReadOne"); return;
    case ColorSchemeStep::Action::AskRead: read("Read"); return;
    case ColorSchemeStep::Action::Apply: report(step.scheme); return;
  }
}

// ReadOne answers the value itself; portals older than it have only Read, whose answer is wrapped once more. The
// portal may be started on demand by the bus; the call waits for that without holding up the program.
void PortalColorScheme::read(const char* method) {
  const std::string scope(kAppearanceNamespace);
  const std::string key(kColorSchemeKey);
  g_dbus_connection_call(bus.get(), kPortalName, kPortalPath, kSettingsInterface, method,
                         g_variant_new("(ss)", scope.c_str(), key.c_str()), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, cancellable.get(), onRead, this);
}

void PortalColorScheme::onRead(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  const VariantPtr reply{g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error)};
  const ErrorPtr failure{error};
  // Tested before `data` is used, since it may point to a destroyed object by now.
  if (g_error_matches(failure.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // gone meanwhile
  auto* self = static_cast<PortalColorScheme*>(data);
  if (!reply) {
    // An unknown method is told apart because it can mean a portal without ReadOne; a timeout, for
    // one, counts as Other.
    self->take(self->follower.readFailed(g_error_matches(failure.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)
                                             ? ColorSchemeReadFailure::UnknownMethod
                                             : ColorSchemeReadFailure::Other));
    return;
  }
  // This child is still in its variant box, while g_variant_get in onSettingChanged opens the box:
  // a boxed uint32 here is a bare uint32 there. colorSchemeFromSetting is handed both forms.
  const VariantPtr value{g_variant_get_child_value(reply.get(), 0)};
  self->take(self->follower.readAnswered(colorSchemeFromSetting(value.get())));
}

void PortalColorScheme::onSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                         GVariant* parameters, gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const gchar* scope = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // The strings are borrowed from `parameters`; `value` is a new reference, which `owned` releases
  // on every return.
  g_variant_get(parameters, "(&s&sv)", &scope, &key, &value);
  const VariantPtr owned{value};
  if (kAppearanceNamespace != scope || kColorSchemeKey != key) return;
  auto* self = static_cast<PortalColorScheme*>(data);
  self->take(self->follower.changeSignalled(colorSchemeFromSetting(value)));
}

}  // namespace tidewick::desktop
