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

}  // namespace tidewick
