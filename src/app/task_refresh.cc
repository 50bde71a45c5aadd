// The task refresh: cookies, the request, work off the main thread, publication on it.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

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

void AppDelegate::refreshJoiningInFlight() { ask(RefreshAsk::Join); }

void AppDelegate::refreshAfterInFlight() { ask(RefreshAsk::AfterChange); }

void AppDelegate::ask(RefreshAsk why) { follow(refreshSchedule.ask(why, ports.mainQueue.bootMilliseconds())); }

void AppDelegate::follow(RefreshStep step) {
  if (step.dueAt) {
    const std::uint64_t now = ports.mainQueue.bootMilliseconds();
    const std::uint64_t wait = *step.dueAt > now ? *step.dueAt - now : 0;
    ports.mainQueue.postAfter(static_cast<unsigned>(wait),
                              [this] { follow(refreshSchedule.due(ports.mainQueue.bootMilliseconds())); });
  }
  if (step.start) startRefresh();
}

void AppDelegate::startRefresh() {
  withCookies([this](std::string cookieHeader) {
    std::optional<HttpRequest> request = taskListRequest(address.home, cookieHeader);
    if (!request) return refreshEnded();  // not signed in: nothing leaves the application
    // The client completes every request within its deadline, so the refresh always ends here.
    ports.http.send(std::move(*request), [this](HttpResponse response) {
      // Decoding, filtering and ordering a large document would stall the main loop; the worker's job touches
      // nothing shared and hands the result back. Jobs run in order, so answers are published in the order their
      // requests left.
      ports.worker.run([this, response = std::move(response)]() mutable {
        const bool large = isLargeAnswer(response.body.size());
        std::optional<TaskFeed> feed = taskFeedFromResponse(response.status, response.body);
        std::string().swap(response.body);  // freed now, before any return of freed memory
        if (!feed) {
          // Nothing is published, but a large answer's memory is freed all the same.
          if (large) ports.mainQueue.post([this] { ports.memory.returnFreed(); });
          return;
        }
        auto published = std::make_shared<TaskFeed>(std::move(*feed));
        ports.mainQueue.post([this, published, large] { publish(std::move(*published), large); });
      });
      refreshEnded();
    });
  });
}

void AppDelegate::refreshEnded() { follow(refreshSchedule.ended(ports.mainQueue.bootMilliseconds())); }

void AppDelegate::publish(TaskFeed feed, bool fromLargeAnswer) {
  // The list replaced is freed here; when it or the new one came from a large answer, what the refreshes freed
  // goes back to the system instead of staying with the process for good.
  const bool largeFreed = publishedFromLargeAnswer || fromLargeAnswer;
  published = std::move(feed);
  publishedFromLargeAnswer = fromLargeAnswer;
  if (status) status->setTitle(statusTitle(dueCount()));
  if (status) status->setBadge(statusBadge(dueCount()));
  statusMenuChanged();
  const std::optional<LauncherCount> count = launcherBadge.published(dueCount());
  if (count && launcherEntry) launcherEntry->setCount(*count);
  if (largeFreed) ports.memory.returnFreed();
}

}  // namespace tidewick
