// The display order of due tasks.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tasks/task.h"

namespace tidewick {

/// 0, 1 or 2, lower is more urgent. From the lower-cased priority text: "today" or "must" anywhere gives 0;
/// otherwise "high" gives 1, or 2 when "not" also appears; everything else (no priority included) gives 2.
int priorityRank(const Task& task);

/// priorityRank of a task with this priority text (an absent priority ranks as the empty text).
int priorityTextRank(std::string_view priority);

/// True when `a` is listed before `b`: lower rank first, then earlier date in text order (absent = empty).
bool orderedBefore(const Task& a, const Task& b);

/// Stable sort by orderedBefore, so equal tasks keep the service's order.
void sortTasks(std::vector<Task>& tasks);

/// What orderedBefore compares, worked out once per task: the rank and the date in NFC (absent = empty), whose
/// byte order is text order.
struct OrderKey {
  int rank = 2;
  std::string_view composedDate;
};

/// The positions of `keys` in display order: by rank, then date bytes, equal keys in their given order.
std::vector<std::uint32_t> displayOrder(std::span<const OrderKey> keys);

}  // namespace tidewick
