// Desktop notifications sent through GApplication, which reads the notification server's answers itself.
#pragma once

#include <gio/gio.h>

#include <deque>
#include <functional>
#include <map>
#include <string>

namespace tidewick::desktop {

/// Notifications of this application, shown by whatever GLib finds on the bus (the portal, GNOME's
/// org.gtk.Notifications or an org.freedesktop.Notifications server). A click on one reaches this object as the
/// application action "notification-clicked" with the notification's id, and runs that notification's callback;
/// an id this object does not hold is ignored. Answers of the wrong shape from a notification server are dropped by
/// GLib before they reach anything here.
class ApplicationNotifications {
 public:
  explicit ApplicationNotifications(GApplication* application);
  ~ApplicationNotifications();
  ApplicationNotifications(const ApplicationNotifications&) = delete;
  ApplicationNotifications& operator=(const ApplicationNotifications&) = delete;

  /// Shows the notification `id`, or replaces the one shown under that id. `clicked` runs when the user chooses it.
  void show(const std::string& id, const std::string& title, const std::string& body, std::function<void()> clicked);
  /// Takes the notification `id` away, if it is still shown.
  void withdraw(const std::string& id);

 private:
  static void onClicked(GSimpleAction*, GVariant* parameter, gpointer self);

  GApplication* application;
  GSimpleAction* action;
  std::map<std::string, std::function<void()>> callbacks;
  std::deque<std::string> order;  // oldest first: the ones past kKept are forgotten
};

}  // namespace tidewick::desktop
