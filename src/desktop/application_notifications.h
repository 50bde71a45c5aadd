// Desktop notifications sent through GApplication, which reads the notification server's answers itself.
#pragma once

#include <gio/gio.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

  /// A button of a notification and what it does.
  struct Button {
    std::string label;
    std::function<void()> chosen;
  };

  /// Shows the notification `id`, or replaces the one shown under that id. `clicked` runs when the user chooses it,
  /// each button's `chosen` when the user chooses that button (at most kMostButtons of them).
  void show(const std::string& id, const std::string& title, const std::string& body, std::function<void()> clicked,
            std::vector<Button> buttons = {});
  /// Takes the notification `id` away, if it is still shown.
  void withdraw(const std::string& id);

 private:
  static constexpr std::size_t kMostButtons = 2;

  static void onClicked(GSimpleAction*, GVariant* parameter, gpointer self);
  static void onButton(GSimpleAction* action, GVariant* parameter, gpointer self);

  struct Callbacks {
    std::function<void()> clicked;
    std::vector<Button> buttons;
  };

  GApplication* application;
  GSimpleAction* action;
  // One action per button's place, the notification's id as its parameter.
  std::vector<GSimpleAction*> buttonActions;
  std::map<std::string, Callbacks> callbacks;
  std::deque<std::string> order;  // oldest first: the ones past kKept are forgotten
};

}  // namespace tidewick::desktop
