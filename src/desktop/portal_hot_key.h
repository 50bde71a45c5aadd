// The hot key through the desktop's GlobalShortcuts portal on the session bus (Wayland has no global key grab).
#pragma once

#include <gio/gio.h>

#include <functional>
#include <optional>
#include <string>

#include "app/ports.h"
#include "handles/glib_handle.h"
#include "shell/hot_key.h"

namespace tidewick::desktop {

class PortalHotKey {
 public:
  /// `trigger` is the key in the portal's shortcut syntax ("ALT+space"); `bound` is told once whether the portal
  /// bound it, never after this object is gone.
  PortalHotKey(DisplayKind display, std::string trigger, std::function<void(Activation)> pressed,
               std::function<void(bool)> bound);
  /// Closes the session, which lets the desktop drop the shortcut.
  ~PortalHotKey();
  PortalHotKey(const PortalHotKey&) = delete;
  PortalHotKey& operator=(const PortalHotKey&) = delete;

  /// Asks the bus for the portal's interface version; `answered` runs once on the main loop, with nothing when the
  /// bus has no such portal. Never blocks, and never answers once this object is gone.
  void probe(std::function<void(std::optional<unsigned>)> answered);
  /// Creates a session and binds the trigger to it; every activation that is a new press then reaches `pressed`.
  /// Whatever fails or is declined on the way leaves no hot key, and `bound` is told so.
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
  void onSessionCreated(guint32 code, GVariant* results);
  void onShortcutsBound(guint32 code, GVariant* results);
  // Tells `bound` the first time only.
  void report(bool had);

  static void onCallReturned(GObject* source, GAsyncResult* result, gpointer self);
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
  std::function<void(Activation)> pressed;
  std::function<void(bool)> bound;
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
