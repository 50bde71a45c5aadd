// The task refresh's pure steps: the request, the due filter, the response pipeline.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/http.h"
#include "tasks/task.h"

namespace tidewick {

/// The readable reference of the due filter, which TaskFeedTest.FastPathMatchesTheReadableSteps and the fuzz target
/// task_document hold taskFeedFromResponse equal to. A task is due when its date is present, not empty, and not
/// after `today` in text order.
bool isDue(const Task& task, std::string_view today);

/// The due tasks of `tasks`, in their original order (the reference, as isDue).
std::vector<Task> dueTasks(std::vector<Task> tasks, std::string_view today);

/// The largest task-list answer read: 16 MiB. Ten thousand tasks with long titles and a few ignored members take
/// about 5 MB; a larger answer is not a task list a person keeps, and reading, decoding and holding it would cost
/// several times its size in memory.
inline constexpr std::size_t kTaskListMaxBodyBytes = 16u << 20;

/// GET `home` + "api/tasks" with the one Cookie header, read up to kTaskListMaxBodyBytes, within 60 s. Absent when the
/// cookie header is empty (no request is sent without a session) or `home` is not an absolute URL.
std::optional<HttpRequest> taskListRequest(std::string_view home, std::string_view cookieHeader);

/// What a successful refresh publishes: the due tasks in display order and the service's date of today.
struct TaskFeed {
  std::vector<Task> tasks;
  std::string today;

  bool operator==(const TaskFeed&) const = default;
};

/// Whether an answer is larger than the decoding buffers a thread keeps (kKeptDecodeBytes): the memory its refresh
/// used is then worth giving back to the system once it is freed, rather than kept for the next refresh.
bool isLargeAnswer(std::size_t bodyBytes);

/// Steps after the answer arrives: status exactly 200, a valid document (an empty or missing body is not one),
/// due filter, ordering. Absent on any failure, which leaves the published state as it was. A transport error
/// is status 0.
std::optional<TaskFeed> taskFeedFromResponse(int status, std::string_view body);

}  // namespace tidewick
