// The task refresh: cookies, the request, work off the main thread, publication on it.
#include <memory>

#include "app/app_delegate.h"
#include "tasks/cookie_header.h"
#include "tasks/task_feed.h"
#include "tray/status_badge.h"
#include "tray/status_menu.h"

namespace tidewick {

void AppDelegate::withCookies(std::function<void(std::string)> continuation) {
  web->allCookies([this, continuation = std::move(continuation)](std::vector<CookieRecord> cookies) {
    continuation(sessionCookieHeader(cookies, address.host, serviceIsHttps));
  });
}

void AppDelegate::refreshTasks() {
  withCookies([this](std::string cookieHeader) {
    std::optional<HttpRequest> request = taskListRequest(address.home, cookieHeader);
    if (!request) return;  // not signed in: nothing leaves the application
    ports.http.send(std::move(*request), [this](HttpResponse response) {
      // Decoding, filtering and ordering a large document would stall the main loop; the worker's job touches
      // nothing shared and hands the result back.
      ports.worker.run([this, response = std::move(response)] {
        std::optional<TaskFeed> feed = taskFeedFromResponse(response.status, response.body);
        if (!feed) return;
        auto published = std::make_shared<TaskFeed>(std::move(*feed));
        ports.mainQueue.post([this, published] { publish(std::move(published->tasks), std::move(published->today)); });
      });
    });
  });
}

void AppDelegate::refreshNow() { refreshTasks(); }

void AppDelegate::publish(std::vector<Task> dueTasks, std::string today) {
  tasks = std::move(dueTasks);
  todayISO = std::move(today);
  if (status) status->setTitle(statusTitle(tasks.size()));
  if (status) status->setBadge(statusBadge(tasks.size()));
  statusMenuChanged();
  const std::optional<LauncherCount> count = launcherBadge.published(tasks.size());
  if (count && launcherEntry) launcherEntry->setCount(*count);
}

}  // namespace tidewick
