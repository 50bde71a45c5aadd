#include "desktop/application_notifications.h"

#include <algorithm>
#include <utility>

#include "handles/glib_handle.h"

namespace tidewick::desktop {
namespace {

constexpr const char* kClickedAction = "notification-clicked";
// A page that never closes its notifications must not grow this object without end; a click on one forgotten
// here does nothing.
constexpr std::size_t kKept = 64;

}  // namespace

ApplicationNotifications::ApplicationNotifications(GApplication* application)
    : application(application), action(g_simple_action_new(kClickedAction, G_VARIANT_TYPE_STRING)) {
  g_signal_connect(action, "activate", G_CALLBACK(onClicked), this);
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));
}

ApplicationNotifications::~ApplicationNotifications() {
  g_action_map_remove_action(G_ACTION_MAP(application), kClickedAction);
  g_signal_handlers_disconnect_by_data(action, this);
  g_object_unref(action);
}

void ApplicationNotifications::show(const std::string& id, const std::string& title, const std::string& body,
                                    std::function<void()> clicked) {
  const ObjectPtr<GNotification> notification{g_notification_new(title.c_str())};
  if (!body.empty()) g_notification_set_body(notification.get(), body.c_str());
  const std::string detailed = std::string("app.") + kClickedAction;
  g_notification_set_default_action_and_target(notification.get(), detailed.c_str(), "s", id.c_str());
  if (callbacks.insert_or_assign(id, std::move(clicked)).second) order.push_back(id);
  while (order.size() > kKept) {
    callbacks.erase(order.front());
    order.pop_front();
  }
  g_application_send_notification(application, id.c_str(), notification.get());
}

void ApplicationNotifications::withdraw(const std::string& id) {
  if (callbacks.erase(id) == 0) return;
  order.erase(std::remove(order.begin(), order.end(), id), order.end());
  g_application_withdraw_notification(application, id.c_str());
}

void ApplicationNotifications::onClicked(GSimpleAction*, GVariant* parameter, gpointer self) {
  auto* notifications = static_cast<ApplicationNotifications*>(self);
  const auto found = notifications->callbacks.find(g_variant_get_string(parameter, nullptr));
  if (found == notifications->callbacks.end()) return;
  // A copy: the callback may show or withdraw notifications.
  const std::function<void()> clicked = found->second;
  clicked();
}

}  // namespace tidewick::desktop
