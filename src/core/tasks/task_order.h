// The display order of due tasks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "tasks/task.h"

namespace tidewick {

/// 0, 1 or 2, lower is more urgent. From the lower-cased priority text: "today" or "must" anywhere gives 0;
/// otherwise "high" gives 1, or 2 when "not" also appears; everything else (no priority included) gives 2.
int priorityRank(const Task& task);

/// priorityRank of a task with this priority text (an absent priority ranks as the empty text).
int priorityTextRank(std::string_view priority);

/// priorityTextRank with the first few distinct texts remembered: a list repeats a handful of priorities, and
/// lower-casing each again costs more than the comparisons. The texts must outlive the memo.
class PriorityRankMemo {
 public:
  int rank(std::string_view priority) {
    for (std::size_t i = 0; i < count_; ++i) {
      if (seen_[i].first == priority) return seen_[i].second;
    }
    const int computed = priorityTextRank(priority);
    if (count_ < seen_.size()) seen_[count_++] = {priority, computed};
    return computed;
  }

 private:
  std::array<std::pair<std::string_view, int>, 8> seen_{};
  std::size_t count_ = 0;
};

/// What the display order compares, worked out once per task: the rank and the date in NFC (absent = empty),
/// whose byte order is text order.
struct OrderKey {
  int rank = 2;
  std::string_view composedDate;
};

/// The display order's rule: the lower (more urgent) rank first, then the earlier composed date.
bool keyBefore(const OrderKey& a, const OrderKey& b);

/// The readable reference of the display order, which SortTasksTest.MatchesStableSortByOrderedBefore,
/// TaskFeedTest.FastPathMatchesTheReadableSteps and the fuzz target task_document hold the fast paths equal to.
/// True when `a` is listed before `b`: lower rank first, then earlier date in text order (absent = empty).
bool orderedBefore(const Task& a, const Task& b);

/// The order of a stable sort by orderedBefore (equal tasks keep the service's order), through displayOrder.
void sortTasks(std::vector<Task>& tasks);

/// The positions of `keys` in display order: by keyBefore, equal keys in their given order.
std::vector<std::uint32_t> displayOrder(std::span<const OrderKey> keys);

}  // namespace tidewick
