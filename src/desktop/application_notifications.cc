/*
 * Routes clicks on desktop notifications back to callbacks held here; only a notification's id
 * travels through the desktop. The constructor registers one action for a click and one for each
 * button place, show() builds a notification whose targets name these actions with the id, and the
 * two handlers look that id up in `callbacks`. `callbacks` and `order` hold the same ids, so
 * whatever adds to or removes from one must do the same to the other.
 */
#include "desktop/application_notifications.h"

#include <algorithm>
#include <string>
#include <utility>

#include "handles/glib_handle.h"

namespace tidewick::desktop {
namespace {

constexpr const char* kClickedAction = "notification-clicked";
// A page that never closes its notifications must not grow this object without end; a click on one forgotten
// here does nothing.
constexpr std::size_t kKept = 64;

std::string buttonActionName(std::size_t index) { return "notification-button-" + std::to_string(index); }

}  // namespace

ApplicationNotifications::ApplicationNotifications(GApplication* application)
    : application(application), action(g_simple_action_new(kClickedAction, G_VARIANT_TYPE_STRING)) {
  // The handlers get a bare `this`, which is why the destructor disconnects them.
  g_signal_connect(action, "activate", G_CALLBACK(onClicked), this);
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));
  for (std::size_t i = 0; i < kMostButtons; ++i) {
    GSimpleAction* button = g_simple_action_new(buttonActionName(i).c_str(), G_VARIANT_TYPE_STRING);
    g_signal_connect(button, "activate", G_CALLBACK(onButton), this);
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(button));
    buttonActions.push_back(button);
  }
}

// The action map holds its own reference to each action and others may too, so an action can
// outlive the unref here. Disconnecting first keeps a late activation from reaching a destroyed
// object.
ApplicationNotifications::~ApplicationNotifications() {
  g_action_map_remove_action(G_ACTION_MAP(application), kClickedAction);
  g_signal_handlers_disconnect_by_data(action, this);
  g_object_unref(action);
  for (std::size_t i = 0; i < buttonActions.size(); ++i) {
    g_action_map_remove_action(G_ACTION_MAP(application), buttonActionName(i).c_str());
    g_signal_handlers_disconnect_by_data(buttonActions[i], this);
    g_object_unref(buttonActions[i]);
  }
}

void ApplicationNotifications::show(const std::string& id, const std::string& title, const std::string& body,
                                    std::function<void()> clicked, std::vector<Button> buttons) {
  const ObjectPtr<GNotification> notification{g_notification_new(title.c_str())};
  if (!body.empty()) g_notification_set_body(notification.get(), body.c_str());
  // Actions of a GApplication are registered under their bare name but addressed with the prefix
  // "app.".
  const std::string detailed = std::string("app.") + kClickedAction;
  g_notification_set_default_action_and_target(notification.get(), detailed.c_str(), "s", id.c_str());
  // Only kMostButtons actions exist, so a third button would point at "notification-button-2",
  // which nobody registered.
  if (buttons.size() > kMostButtons) buttons.resize(kMostButtons);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const std::string button = "app." + buttonActionName(i);
    g_notification_add_button_with_target(notification.get(), buttons[i].label.c_str(), button.c_str(), "s",
                                          id.c_str());
  }
  // `second` is true only for a new id. A replaced notification keeps its old place in `order`, so
  // no id stands there twice and its age counts from the first show.
  if (callbacks.insert_or_assign(id, Callbacks{std::move(clicked), std::move(buttons)}).second) order.push_back(id);
  while (order.size() > kKept) {
    callbacks.erase(order.front());
    order.pop_front();
  }
  g_application_send_notification(application, id.c_str(), notification.get());
}

void ApplicationNotifications::withdraw(const std::string& id) {
  // An id already forgotten past kKept ends here too, and the desktop is not asked to withdraw it.
  if (callbacks.erase(id) == 0) return;
  order.erase(std::remove(order.begin(), order.end(), id), order.end());
  g_application_withdraw_notification(application, id.c_str());
}

void ApplicationNotifications::onClicked(GSimpleAction*, GVariant* parameter, gpointer self) {
  auto* notifications = static_cast<ApplicationNotifications*>(self);
  const auto found = notifications->callbacks.find(g_variant_get_string(parameter, nullptr));
  if (found == notifications->callbacks.end()) return;
  // A copy: the callback may show or withdraw notifications.
  const std::function<void()> clicked = found->second.clicked;
  if (clicked) clicked();
}

void ApplicationNotifications::onButton(GSimpleAction* action, GVariant* parameter, gpointer self) {
  auto* notifications = static_cast<ApplicationNotifications*>(self);
  // The constructor pushes the actions in button order, so an action's position is its button's
  // index.
  const auto place = std::find(notifications->buttonActions.begin(), notifications->buttonActions.end(), action);
  const auto found = notifications->callbacks.find(g_variant_get_string(parameter, nullptr));
  if (place == notifications->buttonActions.end() || found == notifications->callbacks.end()) return;
  const auto index = static_cast<std::size_t>(place - notifications->buttonActions.begin());
  // The id may have been shown again with fewer buttons than the notification the user answered.
  if (index >= found->second.buttons.size()) return;
  const std::function<void()> chosen = found->second.buttons[index].chosen;
  if (chosen) chosen();
}

}  // namespace tidewick::desktop
