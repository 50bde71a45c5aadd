// The refresh's fast path (decode views, keep due tasks, order them once) against the readable reference: decode
// the whole list, filter with dueTasks, order with a stable sort by orderedBefore. Same verdict, same tasks, same
// order, on every input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "oracle.h"
#include "tasks/task_decoder.h"
#include "tasks/task_feed.h"
#include "tasks/task_order.h"

namespace tidewick {
namespace {

std::optional<TaskFeed> readableFeed(std::string_view body) {
  std::optional<TaskList> list = decodeTaskList(body);
  if (!list) return std::nullopt;
  std::vector<Task> due = dueTasks(std::move(list->tasks), list->today);
  std::stable_sort(due.begin(), due.end(), orderedBefore);
  return TaskFeed{std::move(due), std::move(list->today)};
}

}  // namespace
}  // namespace tidewick

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tidewick;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::optional<TaskFeed> expected = readableFeed(body);
  const std::optional<TaskFeed> fast = taskFeedFromResponse(200, body);
  if (fast.has_value() != expected.has_value()) fuzz::fail("fast path and reference agree on accepting", body);
  if (!fast) return 0;
  if (fast->today != expected->today) fuzz::fail("fast path keeps today", body);
  if (fast->tasks.size() != expected->tasks.size()) fuzz::fail("fast path keeps the same due tasks", body);
  if (fast->tasks != expected->tasks) fuzz::fail("fast path orders as the stable sort by orderedBefore", body);

  // sortTasks promises the same order as the stable sort it stands for.
  std::vector<Task> sorted = dueTasks(decodeTaskList(body)->tasks, expected->today);
  sortTasks(sorted);
  if (sorted != expected->tasks) fuzz::fail("sortTasks orders as the stable sort by orderedBefore", body);

  // Only a 200 answer publishes anything.
  if (taskFeedFromResponse(201, body) || taskFeedFromResponse(0, body)) fuzz::fail("only status 200 publishes", body);
  return 0;
}
