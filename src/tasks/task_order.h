// The display order of due tasks.
#pragma once

#include <vector>

#include "tasks/task.h"

namespace tidewick {

/// 0, 1 or 2, lower is more urgent. From the lower-cased priority text: "today" or "must" anywhere gives 0;
/// otherwise "high" gives 1, or 2 when "not" also appears; everything else (no priority included) gives 2.
int priorityRank(const Task& task);

/// True when `a` is listed before `b`: lower rank first, then earlier date in text order (absent = empty).
bool orderedBefore(const Task& a, const Task& b);

/// Stable sort by orderedBefore, so equal tasks keep the service's order.
void sortTasks(std::vector<Task>& tasks);

}  // namespace tidewick
