// Decoding the task API's answer into a TaskList, all or nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "tasks/task.h"

namespace tidewick {

/// Decodes a response body. The body must be one JSON object (valid UTF-8) with "tasks", an array of task
/// objects, and "today", a string. In a task, "id" and "title" must be strings; "date", "db" and "priority" may
/// be absent, null or a string. Member names match exactly; other members are ignored; no value is converted.
/// Any deviation anywhere rejects the whole document (nullopt).
std::optional<TaskList> decodeTaskList(std::string_view body);

/// A decoded task that points into the decoder's buffers instead of owning its text. Absent and null optional
/// members are nullopt, as in Task.
struct TaskView {
  std::string_view id;
  std::string_view title;
  std::optional<std::string_view> date;
  std::optional<std::string_view> db;
  std::optional<std::string_view> priority;

  /// Appends an owned copy of this task to `tasks`.
  void appendTo(std::vector<Task>& tasks) const;
};

/// Receives a document's content while it is decoded.
class TaskViewSink {
 public:
  virtual ~TaskViewSink() = default;
  /// Called once, before any task, with the document's today and about the number of tasks it lists (exact up to
  /// 16 million; meant for reserving).
  virtual void start(std::string_view today, std::size_t taskCount) = 0;
  /// Called for each task that passed its checks, in document order.
  virtual void task(const TaskView& task) = 0;
};

/// The largest answer whose decoding buffers a thread keeps for the next one: 4 MiB, three times a list of ten
/// thousand tasks. A larger answer's buffers (several times its size) are given back once it has been read, so that
/// one huge list does not hold that memory for the life of the process.
inline constexpr std::size_t kKeptDecodeBytes = 4u << 20;

/// Gives back this thread's decoding buffers when the last document made them larger than kKeptDecodeBytes; the
/// views of that document end with them. Smaller buffers stay, for the next document.
void releaseLargeDecodeBuffers();

/// Decodes `body` by the rules of decodeTaskList, handing "today" and the tasks to `sink` instead of building a
/// TaskList, so that a caller that keeps only some tasks copies only those. Returns false when the document is
/// rejected; tasks before the faulty one may have reached the sink by then and must be dropped. The views stay
/// valid until the next decode or releaseLargeDecodeBuffers() on the same thread (each thread decodes into its own
/// buffers).
bool decodeTaskViews(std::string_view body, TaskViewSink& sink);

}  // namespace tidewick
