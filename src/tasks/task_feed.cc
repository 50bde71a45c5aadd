#include "tasks/task_feed.h"

#include <utility>

#include "main/url.h"
#include "tasks/task_decoder.h"
#include "tasks/task_order.h"
#include "text/unicode_text.h"

namespace tidewick {
namespace {

// The one due rule, on the date alone, so that the decoder can apply it before building a task.
bool isDueDate(std::optional<std::string_view> date, std::string_view today) {
  // The date itself counts as due: only a date strictly after today is left out.
  return date && !date->empty() && !textBefore(today, *date);
}

}  // namespace

std::string statusTitle(std::size_t dueCount) {
  std::string title = "\u2726";  // BLACK FOUR POINTED STAR
  if (dueCount > 0) title += " " + std::to_string(dueCount);
  return title;
}

bool isDue(const Task& task, std::string_view today) {
  return isDueDate(task.date ? std::optional<std::string_view>(*task.date) : std::nullopt, today);
}

std::vector<Task> dueTasks(std::vector<Task> tasks, std::string_view today) {
  std::erase_if(tasks, [today](const Task& task) { return !isDue(task, today); });
  return tasks;
}

std::optional<HttpRequest> taskListRequest(std::string_view home, std::string_view cookieHeader) {
  if (cookieHeader.empty()) return std::nullopt;
  std::optional<std::string> url = appendPathComponent(home, "api/tasks");
  if (!url) return std::nullopt;
  HttpRequest request;
  request.method = "GET";
  request.url = std::move(*url);
  request.headers.emplace_back("Cookie", std::string(cookieHeader));
  request.timeoutSeconds = 60;
  return request;
}

std::optional<TaskFeed> taskFeedFromResponse(int status, std::string_view body) {
  if (status != 200) return std::nullopt;
  // Filtering while decoding: the tasks that are not due are checked but never built.
  std::optional<TaskList> list = decodeTaskList(body, isDueDate);
  if (!list) return std::nullopt;
  TaskFeed feed{std::move(list->tasks), std::move(list->today)};
  sortTasks(feed.tasks);
  return feed;
}

}  // namespace tidewick
