// The hot key through the desktop's GlobalShortcuts portal on the session bus (Wayland has no global key grab).
#pragma once

#include <gio/gio.h>

#include <functional>
#include <optional>
#include <string>

#include "app/ports.h"
#include "handles/glib_handle.h"
#include "shell/hot_key.h"
#include "shell/hot_key_notice.h"

namespace tidewick::desktop {

class PortalHotKey {
 public:
  /// `trigger` is the key in the portal's shortcut syntax ("ALT+space"); `keyChanged`: the user changed the key
  /// while the program ran. `bound` is told once how asking for it ended, never after this object is gone.
  PortalHotKey(DisplayKind display, std::string trigger, bool keyChanged, std::function<void(Activation)> pressed,
               std::function<void(HotKeyOutcome)> bound);
  /// Closes the session, which lets the desktop drop the shortcut.
  ~PortalHotKey();
  PortalHotKey(const PortalHotKey&) = delete;
  PortalHotKey& operator=(const PortalHotKey&) = delete;

  /// Asks the bus for the portal's interface version; `answered` runs once on the main loop, with nothing when the
  /// bus has no such portal. Never blocks, and never answers once this object is gone.
  void probe(std::function<void(std::optional<unsigned>)> answered);
  /// Registers the application with the portal where it offers that, creates a session with the shortcut, and binds
  /// it where the session does not have it yet (or the key changed); every activation that is a new press then
  /// reaches `pressed`. Where the desktop's own shortcut service (KDE's kglobalaccel) can say whether the shortcut
  /// got a key, it is asked. Whatever fails or is declined on the way leaves no hot key, and `bound` is told so.
  void bind();
  /// Asks the desktop to let the user change the bound shortcut in its own dialog (ConfigureShortcuts, from the
  /// portal's version 2 on). False where the portal cannot, or nothing is bound yet.
  bool configure();

 private:
  using ResponseHandler = void (PortalHotKey::*)(guint32 code, GVariant* results);

  // The portal answers a call (`handler` may be null: nothing to do with the answer) through the Response signal of a
  // Request object whose path follows from the token; the subscription is made before the call so that no answer is
  // missed.
  bool call(const char* method, GVariant* parameters, const std::string& token, ResponseHandler handler);
  // A changed key: kglobalaccel keeps a component's key over the new trigger, so the old one is dropped first.
  void forgetOldKey();
  void createSession();
  void onSessionCreated(guint32 code, GVariant* results);
  void onShortcutsListed(guint32 code, GVariant* results);
  void onShortcutsBound(guint32 code, GVariant* results);
  // Asks the desktop's shortcut service for the keys it gave the shortcut the portal listed.
  void askDesktopKeys();
  // Tells `bound` the first time only.
  void report(HotKeyOutcome outcome);

  static void onCallReturned(GObject* source, GAsyncResult* result, gpointer self);
  static void onRegistryVersion(GObject* source, GAsyncResult* result, gpointer self);
  static void onRegistered(GObject* source, GAsyncResult* result, gpointer self);
  static void onDesktopKeys(GObject* source, GAsyncResult* result, gpointer self);
  static void onOldKeyForgotten(GObject* source, GAsyncResult* result, gpointer self);
  // The kglobalaccel component KDE's portal puts the shortcut in.
  static std::string desktopComponent();
  static void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                         gpointer self);
  static void onActivated(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer self);
  static void onDeactivated(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                            GVariant* parameters, gpointer self);
  // Whether a signal's parameters are about our shortcut in our session.
  bool isOurShortcut(GVariant* parameters) const;

  DisplayKind display;
  std::string trigger;
  bool keyChanged;
  bool oldKeyForgotten = false;
  std::function<void(Activation)> pressed;
  std::function<void(HotKeyOutcome)> bound;
  bool reported = false;
  std::optional<unsigned> version;
  ObjectPtr<GDBusConnection> bus;
  // Cancels the calls in flight as this object goes, so that no answer reaches it after.
  ObjectPtr<GCancellable> cancellable;
  // The one call waiting for its Response.
  std::string requestPath;
  guint responseSubscription = 0;
  ResponseHandler responseHandler = nullptr;
  std::string session;
  guint activatedSubscription = 0;
  guint deactivatedSubscription = 0;
  // Activated comes at a press, Deactivated at the release; a portal may leave out the latter.
  HotKeyPresses presses{false};
};

}  // namespace tidewick::desktop
