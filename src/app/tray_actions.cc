// The tray item, its menu and the actions behind the menu's entries.
#include "app/app_delegate.h"
#include "tray/chat_script.h"
#include "tray/login_alert.h"
#include "tasks/mark_done.h"
#include "tray/drawn_menu.h"
#include "tray/status_badge.h"
#include "tray/status_menu.h"
#include "web/navigation_rules.h"

namespace tidewick {

void AppDelegate::setUpStatusItem() {
  status = ports.desktop.createStatusItem(*this);
  if (!status) return;
  status->setTitle(statusTitle(dueCount()));
  status->setBadge(statusBadge(dueCount()));
  status->setTooltip(statusTooltip(boundHotKeyName));
  drawStatusMenu();
}

std::vector<MenuEntry> AppDelegate::statusMenu() {
  const bool loginEnabled = ports.loginItems.status() == LoginItemStatus::Enabled;
  if (!published) return buildStatusMenu({}, std::nullopt, loginEnabled, boundHotKeyName);
  return buildStatusMenu(published->tasks, published->today, loginEnabled, boundHotKeyName);
}

void AppDelegate::drawStatusMenu() {
  if (!status) return;
  const std::vector<MenuEntry> entries = statusMenu();
  if (statusMenuDrawn.draw(entries)) status->setMenu(entries);
}

void AppDelegate::statusMenuChanged() {
  if (statusMenuDrawn.stateChanged()) drawStatusMenu();
  if (tasksMenuDrawn.stateChanged()) drawTasksMenu();
}

// The panel reads the menu right after announcing it, so this is the moment to draw, open or not: a panel that
// announces a new opening without having said the last one closed is showing a new menu.
void AppDelegate::menuNeedsUpdate() { drawStatusMenu(); }

void AppDelegate::menuDidOpen() { statusMenuDrawn.opened(); }

void AppDelegate::menuDidClose() {
  if (statusMenuDrawn.closed()) drawStatusMenu();
}

void AppDelegate::menuItemChosen(MenuAction action, std::optional<Task> carriedTask, Activation by) {
  ports.mainQueue.post(
      [this, action, task = std::move(carriedTask), by = std::move(by)] { perform(action, task, by); });
}

void AppDelegate::perform(MenuAction action, const std::optional<Task>& carriedTask, const Activation& by) {
  switch (action) {
    case MenuAction::None: return;
    case MenuAction::Show: show(by); return;
    case MenuAction::RefreshNow: refreshAfterInFlight(); return;
    case MenuAction::ToggleLogin: toggleLogin(); return;
    case MenuAction::GoTask: goTask(carriedTask, by); return;
    case MenuAction::DoneTask: doneTask(carriedTask); return;
    case MenuAction::Terminate: ports.desktop.quit(); return;
  }
}

void AppDelegate::goTask(const std::optional<Task>& carriedTask, const Activation& by) {
  if (!carriedTask) return;
  // The title is the user's data: it is typed only into the service's own page.
  if (!isServicePage(pageOnTop(), address.scope())) return;
  // The window comes forward first, so the user sees the chat open.
  show(by);
  web->evaluateScript(goTaskScript(carriedTask->title));
}

void AppDelegate::doneTask(const std::optional<Task>& carriedTask) {
  if (!carriedTask) return;
  // An id that cannot make a request is not worth reading the cookies for.
  if (!markDoneRequest(address.home, carriedTask->id, "")) return;
  withCookies([this, id = carriedTask->id](std::string cookieHeader) {
    std::optional<HttpRequest> request = markDoneRequest(address.home, id, cookieHeader);
    if (!request) return;
    // Whatever the answer, one refresh follows, so a change the service made shows.
    ports.http.send(std::move(*request), [this](HttpResponse) { refreshAfterInFlight(); });
  });
}

void AppDelegate::toggleLogin() {
  const bool enabled = ports.loginItems.status() == LoginItemStatus::Enabled;
  const std::optional<std::string> error =
      enabled ? ports.loginItems.unregisterItem() : ports.loginItems.registerItem();
  if (error) {
    const AlertText alert = openAtLoginFailure(*error);
    ports.dialogs.failureAlert(alert.message, alert.informative);
  }
  // Success or failure, the check mark shows the entry's real state; not every panel announces an opening.
  statusMenuChanged();
}

}  // namespace tidewick
