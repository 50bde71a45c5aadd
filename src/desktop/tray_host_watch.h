// Follows the session bus's StatusNotifierWatcher: its name's owner, its hosts' signals, and its answer to whether
// a host is registered. Each is told to the delegate as it comes; nothing is polled.
#pragma once

#include <gio/gio.h>

#include "app/ports.h"
#include "handles/glib_handle.h"

namespace tidewick::desktop {

class TrayHostWatch : public Registration {
 public:
  explicit TrayHostWatch(TrayHostDelegate& delegate);
  ~TrayHostWatch() override;

 private:
  static void onAppeared(GDBusConnection* connection, const gchar* name, const gchar* owner, gpointer self);
  static void onVanished(GDBusConnection* connection, const gchar* name, gpointer self);
  static void onHostSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal, GVariant*,
                           gpointer self);
  static void onHostAnswer(GObject* connection, GAsyncResult* result, gpointer self);
  void askForHost();
  void forgetWatcher();

  TrayHostDelegate& delegate;
  guint watch = 0;
  // While a watcher is there: its connection and unique name, its signals' subscription, and the questions asked of
  // it, which are cancelled when it goes.
  ObjectPtr<GDBusConnection> connection;
  GCharPtr owner;
  guint subscription = 0;
  ObjectPtr<GCancellable> asking;
};

}  // namespace tidewick::desktop
