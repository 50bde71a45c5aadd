// The activation tokens a tray host hands the tray item. The tray library exports the item's StatusNotifierItem
// object without ProvideXdgActivationToken, so its calls are taken from the bus connection before the library
// would refuse them.
#pragma once

#include <gio/gio.h>

#include <mutex>
#include <string>

#include "handles/glib_handle.h"

namespace tidewick::desktop {

class TrayActivationTokens {
 public:
  /// Watches `bus`, the connection the tray item is exported on, for ProvideXdgActivationToken calls on any object
  /// of it, and answers them. Null: nothing is watched.
  explicit TrayActivationTokens(GDBusConnection* connection);
  ~TrayActivationTokens();
  TrayActivationTokens(const TrayActivationTokens&) = delete;
  TrayActivationTokens& operator=(const TrayActivationTokens&) = delete;

  /// The last token handed over since the last take, "" for none (or one no compositor could be given); it is
  /// given out once. A host hands one before it opens the item's menu, none with the click on an entry.
  std::string take();

 private:
  struct Shared {
    std::mutex lock;
    std::string token;
  };
  static GDBusMessage* filter(GDBusConnection* bus, GDBusMessage* message, gboolean incoming, gpointer data);

  ObjectPtr<GDBusConnection> bus;
  guint filterId = 0;
  // The filter runs on GDBus's own thread and may still run as it is removed; the state goes with the filter.
  Shared* shared = nullptr;
};

}  // namespace tidewick::desktop
