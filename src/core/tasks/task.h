// A task and the task API's document.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tidewick {

/// One task as the service sends it. An absent optional field and a present empty one are different values.
struct Task {
  std::string id;
  std::string title;
  std::optional<std::string> date;
  std::optional<std::string> db;
  std::optional<std::string> priority;

  bool operator==(const Task&) const = default;
};

/// The task-list document: the tasks in the service's order and the service's date of today.
struct TaskList {
  std::vector<Task> tasks;
  std::string today;

  bool operator==(const TaskList&) const = default;
};

}  // namespace tidewick
