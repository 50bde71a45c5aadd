#include "desktop/portal_hot_key.h"

#include <memory>
#include <vector>

#include "desktop/kglobalaccel.h"
#include "handles/glib_handle.h"

namespace tidewick::desktop {
namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kShortcutsInterface[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";

constexpr char kSessionInterface[] = "org.freedesktop.portal.Session";
constexpr char kRegistryInterface[] = "org.freedesktop.host.portal.Registry";

// The application id the portal knows the program by once it registered; empty while it has not. The registration
// holds for the bus connection, which every hot key of the process shares.
std::string& registeredId() {
  static std::string id;
  return id;
}

// Handle tokens are unique within the process: a key chosen anew binds in a new session, and must not meet the
// paths of the one before.
unsigned nextToken() {
  static unsigned serial = 0;
  return ++serial;
}

struct ProbeAnswer {
  std::function<void(std::optional<unsigned>)> answered;
};

// A call's answer, or nothing; `cancelled` tells an answer that must not be acted on (its caller is gone).
VariantPtr finishCall(GObject* source, GAsyncResult* result, bool& cancelled) {
  GError* error = nullptr;
  VariantPtr reply{g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error)};
  const ErrorPtr failed{error};
  cancelled = failed && g_error_matches(failed.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
  return reply;
}

void onVersionRead(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ProbeAnswer> answer{static_cast<ProbeAnswer*>(data)};
  bool cancelled = false;
  const VariantPtr reply = finishCall(source, result, cancelled);
  if (cancelled) return;
  std::optional<unsigned> version;
  if (reply) {
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    const VariantPtr owned{value};
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) version = g_variant_get_uint32(value);
  }
  answer->answered(version);
}

// The session handle comes as an object path, or as a string from portals that predate the documented type.
std::string sessionHandle(GVariant* results) {
  const VariantPtr value{g_variant_lookup_value(results, "session_handle", nullptr)};
  if (!value) return "";
  std::string handle;
  if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_OBJECT_PATH) ||
      g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) {
    handle = g_variant_get_string(value.get(), nullptr);
  }
  return g_variant_is_object_path(handle.c_str()) ? handle : "";
}

// Whether a Response's results list the shortcut of ours.
bool listsOurShortcut(GVariant* results) {
  const VariantPtr listed{g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"))};
  if (!listed) return false;
  const gsize count = g_variant_n_children(listed.get());
  for (gsize i = 0; i < count; ++i) {
    const gchar* id = nullptr;
    g_variant_get_child(listed.get(), i, "(&s@a{sv})", &id, nullptr);
    if (kPortalShortcutId == id) return true;
  }
  return false;
}

// The keys kglobalaccel gives our shortcut in a component's `allShortcutInfos` answer; nothing where it lists none
// of that name.
std::optional<std::vector<int>> activeKeys(GVariant* reply) {
  for (GlobalAccelShortcut& shortcut : globalAccelShortcuts(reply)) {
    if (kPortalShortcutId == shortcut.name) return std::move(shortcut.activeKeys);
  }
  return std::nullopt;
}

// The shortcut as the portal takes it, in CreateSession's options and in BindShortcuts.
GVariant* shortcutList(const std::string& trigger) {
  const std::string id(kPortalShortcutId);
  const std::string description = portalShortcutDescription();
  GVariantBuilder shortcut;
  g_variant_builder_init(&shortcut, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&shortcut, "{sv}", "description", g_variant_new_string(description.c_str()));
  g_variant_builder_add(&shortcut, "{sv}", "preferred_trigger", g_variant_new_string(trigger.c_str()));
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
  g_variant_builder_add(&shortcuts, "(sa{sv})", id.c_str(), &shortcut);
  return g_variant_builder_end(&shortcuts);
}

}  // namespace

PortalHotKey::PortalHotKey(DisplayKind display, std::string trigger, bool keyChanged,
                           std::function<void(Activation)> pressed, std::function<void(HotKeyOutcome)> bound)
    : display(display),
      trigger(std::move(trigger)),
      keyChanged(keyChanged),
      pressed(std::move(pressed)),
      bound(std::move(bound)),
      bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)),
      cancellable(g_cancellable_new()) {}

PortalHotKey::~PortalHotKey() {
  g_cancellable_cancel(cancellable.get());
  if (!bus) return;
  if (!session.empty()) {
    g_dbus_connection_call(bus.get(), kPortalName, session.c_str(), kSessionInterface, "Close", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
  }
  if (responseSubscription) g_dbus_connection_signal_unsubscribe(bus.get(), responseSubscription);
  if (activatedSubscription) g_dbus_connection_signal_unsubscribe(bus.get(), activatedSubscription);
  if (deactivatedSubscription) g_dbus_connection_signal_unsubscribe(bus.get(), deactivatedSubscription);
}

void PortalHotKey::probe(std::function<void(std::optional<unsigned>)> answered) {
  if (!bus) return answered(std::nullopt);
  // The portal may be started on demand by the bus; the call waits for that without holding up the program.
  g_dbus_connection_call(bus.get(), kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", kShortcutsInterface, "version"), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, cancellable.get(), onVersionRead,
                         new ProbeAnswer{[this, answered = std::move(answered)](std::optional<unsigned> read) {
                           version = read;
                           answered(read);
                         }});
}

void PortalHotKey::report(HotKeyOutcome outcome) {
  if (reported) return;
  reported = true;
  bound(outcome);
}

bool PortalHotKey::configure() {
  if (!bus || session.empty() || !reported || !version || *version < 2) return false;
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  // The desktop shows its dialog; what the user chooses there comes as activations of the same shortcut.
  g_dbus_connection_call(bus.get(), kPortalName, kPortalPath, kShortcutsInterface, "ConfigureShortcuts",
                         g_variant_new("(osa{sv})", session.c_str(), "", &options), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, nullptr, nullptr);
  return true;
}

void PortalHotKey::bind() {
  if (!bus) return report(HotKeyOutcome::NotBound);
  // Portals from 1.19 on may refuse a session to a program they cannot tell the application of; one that offers the
  // host registry is told first. Its absence, or a refusal, leaves the session to go ahead as before.
  if (!registeredId().empty()) return forgetOldKey();
  g_dbus_connection_call(bus.get(), kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", kRegistryInterface, "version"), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, cancellable.get(), onRegistryVersion, this);
}

void PortalHotKey::onRegistryVersion(GObject* source, GAsyncResult* result, gpointer data) {
  bool cancelled = false;
  const VariantPtr reply = finishCall(source, result, cancelled);
  if (cancelled) return;  // `data` is gone
  auto* self = static_cast<PortalHotKey*>(data);
  GApplication* application = g_application_get_default();
  const char* id = application ? g_application_get_application_id(application) : nullptr;
  if (!reply || !id) return self->forgetOldKey();
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_dbus_connection_call(self->bus.get(), kPortalName, kPortalPath, kRegistryInterface, "Register",
                         g_variant_new("(sa{sv})", id, &options), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         self->cancellable.get(), onRegistered, self);
}

void PortalHotKey::onRegistered(GObject* source, GAsyncResult* result, gpointer data) {
  bool cancelled = false;
  const VariantPtr reply = finishCall(source, result, cancelled);
  if (cancelled) return;  // `data` is gone
  auto* self = static_cast<PortalHotKey*>(data);
  GApplication* application = g_application_get_default();
  if (reply && application) registeredId() = g_application_get_application_id(application);
  self->forgetOldKey();
}

std::string PortalHotKey::desktopComponent() {
  // KDE's portal names the component after the application, or after the session's token for a program it cannot
  // identify.
  return registeredId().empty() ? std::string(kPortalSessionToken) : registeredId();
}

void PortalHotKey::forgetOldKey() {
  if (!keyChanged) return createSession();
  // The old session has been closed by now (its Close went out first, on the same connection), so the portal no
  // longer holds the shortcut. Never started for the asking: elsewhere there is no such service.
  const std::string component = desktopComponent();
  const std::string id(kPortalShortcutId);
  g_dbus_connection_call(bus.get(), kGlobalAccelName, kGlobalAccelPath, kGlobalAccelInterface, "unregister",
                         g_variant_new("(ss)", component.c_str(), id.c_str()), G_VARIANT_TYPE("(b)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable.get(), onOldKeyForgotten, this);
}

void PortalHotKey::onOldKeyForgotten(GObject* source, GAsyncResult* result, gpointer data) {
  bool cancelled = false;
  const VariantPtr reply = finishCall(source, result, cancelled);
  if (cancelled) return;  // `data` is gone
  auto* self = static_cast<PortalHotKey*>(data);
  gboolean forgotten = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &forgotten);
  self->oldKeyForgotten = forgotten;
  self->createSession();
}

void PortalHotKey::createSession() {
  const std::string token = portalToken(nextToken());
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  const std::string sessionToken(kPortalSessionToken);
  g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(sessionToken.c_str()));
  // KDE Plasma's portal (5.27) takes the shortcuts only from here, and ignores those given to BindShortcuts.
  g_variant_builder_add(&options, "{sv}", "shortcuts", shortcutList(trigger));
  if (!call("CreateSession", g_variant_new("(a{sv})", &options), token, &PortalHotKey::onSessionCreated)) {
    report(HotKeyOutcome::NotBound);
  }
}

bool PortalHotKey::call(const char* method, GVariant* parameters, const std::string& token, ResponseHandler handler) {
  const VariantPtr owned{g_variant_ref_sink(parameters)};
  const std::optional<std::string> path = portalRequestPath(g_dbus_connection_get_unique_name(bus.get()), token);
  if (!path) return false;
  if (responseSubscription) g_dbus_connection_signal_unsubscribe(bus.get(), responseSubscription);
  requestPath = *path;
  responseHandler = handler;
  responseSubscription =
      g_dbus_connection_signal_subscribe(bus.get(), kPortalName, kRequestInterface, "Response", requestPath.c_str(),
                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onResponse, this, nullptr);
  g_dbus_connection_call(bus.get(), kPortalName, kPortalPath, kShortcutsInterface, method, parameters,
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable.get(), onCallReturned, this);
  return true;
}

void PortalHotKey::onCallReturned(GObject* source, GAsyncResult* result, gpointer data) {
  bool cancelled = false;
  const VariantPtr reply = finishCall(source, result, cancelled);
  if (cancelled) return;  // `data` is gone
  auto* self = static_cast<PortalHotKey*>(data);
  if (!reply) {
    // Refused outright: no Response will come.
    if (self->responseSubscription) g_dbus_connection_signal_unsubscribe(self->bus.get(), self->responseSubscription);
    self->responseSubscription = 0;
    self->report(HotKeyOutcome::NotBound);
    return;
  }
  const gchar* handle = nullptr;
  g_variant_get(reply.get(), "(&o)", &handle);
  // Portals older than the handle_token convention choose the path themselves: follow theirs.
  if (self->responseSubscription && self->requestPath != handle) {
    g_dbus_connection_signal_unsubscribe(self->bus.get(), self->responseSubscription);
    self->requestPath = handle;
    self->responseSubscription =
        g_dbus_connection_signal_subscribe(self->bus.get(), kPortalName, kRequestInterface, "Response", handle, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, onResponse, self, nullptr);
  }
}

void PortalHotKey::onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                              GVariant* parameters, gpointer data) {
  auto* self = static_cast<PortalHotKey*>(data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  g_dbus_connection_signal_unsubscribe(self->bus.get(), self->responseSubscription);
  self->responseSubscription = 0;
  guint32 code = 0;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &code, &results);
  const VariantPtr owned{results};
  const ResponseHandler handler = self->responseHandler;
  self->responseHandler = nullptr;
  if (handler) (self->*handler)(code, results);
}

void PortalHotKey::onSessionCreated(guint32 code, GVariant* results) {
  // 0 is success; 1 the user cancelled, 2 anything else.
  if (code != 0) return report(HotKeyOutcome::NotBound);
  session = sessionHandle(results);
  if (session.empty()) return report(HotKeyOutcome::NotBound);
  activatedSubscription =
      g_dbus_connection_signal_subscribe(bus.get(), kPortalName, kShortcutsInterface, "Activated", kPortalPath, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, onActivated, this, nullptr);
  deactivatedSubscription =
      g_dbus_connection_signal_subscribe(bus.get(), kPortalName, kShortcutsInterface, "Deactivated", kPortalPath,
                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onDeactivated, this, nullptr);
  // What the session has already (from CreateSession, or kept from an earlier start) is not bound again: binding may
  // show the desktop's dialog.
  const std::string token = portalToken(nextToken());
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  if (!call("ListShortcuts", g_variant_new("(oa{sv})", session.c_str(), &options), token,
            &PortalHotKey::onShortcutsListed)) {
    report(HotKeyOutcome::NotBound);
  }
}

void PortalHotKey::onShortcutsListed(guint32 code, GVariant* results) {
  const bool listed = code == 0 && listsOurShortcut(results);
  if (!portalNeedsBinding(listed, keyChanged, oldKeyForgotten)) return askDesktopKeys();
  const std::string token = portalToken(nextToken());
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  // No parent window: the program's window may well be hidden when the desktop asks the user.
  // Whatever the user then chooses, activations arrive as Activated signals of the session.
  if (!call("BindShortcuts", g_variant_new("(o@a(sa{sv})sa{sv})", session.c_str(), shortcutList(trigger), "", &options),
            token, &PortalHotKey::onShortcutsBound)) {
    report(HotKeyOutcome::NotBound);
  }
}

void PortalHotKey::onShortcutsBound(guint32 code, GVariant* results) {
  // The shortcuts the desktop bound come back; a desktop that bound none of them leaves no hot key.
  if (code != 0 || !listsOurShortcut(results)) return report(HotKeyOutcome::NotBound);
  askDesktopKeys();
}

void PortalHotKey::askDesktopKeys() {
  // Never started for the asking: on another desktop there is no such service, and the portal's word stands.
  const std::optional<std::string> path = kglobalaccelComponentPath(desktopComponent());
  if (!path) return report(portalOutcome(true, std::nullopt));
  g_dbus_connection_call(bus.get(), kGlobalAccelName, path->c_str(), kGlobalAccelComponent, "allShortcutInfos", nullptr,
                         G_VARIANT_TYPE("(a(ssssssaiai))"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable.get(),
                         onDesktopKeys, this);
}

void PortalHotKey::onDesktopKeys(GObject* source, GAsyncResult* result, gpointer data) {
  bool cancelled = false;
  const VariantPtr reply = finishCall(source, result, cancelled);
  if (cancelled) return;  // `data` is gone
  auto* self = static_cast<PortalHotKey*>(data);
  self->report(portalOutcome(true, reply ? activeKeys(reply.get()) : std::nullopt));
}

bool PortalHotKey::isOurShortcut(GVariant* parameters) const {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) return false;
  const gchar* sessionPath = nullptr;
  const gchar* id = nullptr;
  g_variant_get(parameters, "(&o&sta{sv})", &sessionPath, &id, nullptr, nullptr);
  return session == sessionPath && kPortalShortcutId == id;
}

void PortalHotKey::onActivated(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GVariant* parameters, gpointer data) {
  auto* self = static_cast<PortalHotKey*>(data);
  if (!self->isOurShortcut(parameters) || !self->presses.pressed()) return;
  guint64 timestamp = 0;
  GVariant* options = nullptr;
  g_variant_get(parameters, "(&o&st@a{sv})", nullptr, nullptr, &timestamp, &options);
  const VariantPtr owned{options};
  Activation by{portalPressTime(self->display, timestamp), ""};
  const gchar* token = nullptr;
  if (g_variant_lookup(options, "activation_token", "&s", &token)) by.token = token;
  self->pressed(by);
}

void PortalHotKey::onDeactivated(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                 GVariant* parameters, gpointer data) {
  auto* self = static_cast<PortalHotKey*>(data);
  if (self->isOurShortcut(parameters)) self->presses.released();
}

}  // namespace tidewick::desktop
