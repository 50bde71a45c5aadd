// Decoding the task API's answer into a TaskList, all or nothing.
#pragma once

#include <optional>
#include <string_view>

#include "tasks/task.h"

namespace tidewick {

/// Decodes a response body. The body must be one JSON object (valid UTF-8) with "tasks", an array of task
/// objects, and "today", a string. In a task, "id" and "title" must be strings; "date", "db" and "priority" may
/// be absent, null or a string. Member names match exactly; other members are ignored; no value is converted.
/// Any deviation anywhere rejects the whole document (nullopt).
std::optional<TaskList> decodeTaskList(std::string_view body);

/// Whether a task with this date (absent or its text) goes into the list, given the document's today.
using TaskDateFilter = bool (*)(std::optional<std::string_view> date, std::string_view today);

/// As decodeTaskList, but only the tasks whose date passes `keep` (all when it is null) are built into the list,
/// in document order.
/// Every task is still checked, so the result is accepted or rejected exactly as with decodeTaskList. This spares
/// the refresh building tasks that its due filter would drop at once.
std::optional<TaskList> decodeTaskList(std::string_view body, TaskDateFilter keep);

}  // namespace tidewick
