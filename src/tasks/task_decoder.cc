#include "tasks/task_decoder.h"

#include <simdjson.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace tidewick {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// One parser per thread: it keeps its buffers between documents, and refreshes may decode on several threads.
simdjson::dom::parser& threadParser() {
  thread_local simdjson::dom::parser parser;
  return parser;
}

// Exact member-name test; the fixed length lets the compiler inline the comparison.
template <std::size_t N>
bool nameIs(std::string_view key, const char (&name)[N]) {
  return key.size() == N - 1 && std::memcmp(key.data(), name, N - 1) == 0;
}

// The member of an object that a field is read from. With duplicate names the last one counts, as with a reader
// that builds a dictionary.
struct Member {
  element value;
  bool present = false;

  void set(element v) {
    value = v;
    present = true;
  }
  bool isString() const { return present && value.type() == element_type::STRING; }
  // Absent, null or a string; anything else fails the document.
  bool isOptionalText() const {
    if (!present) return true;
    const element_type type = value.type();
    return type == element_type::STRING || type == element_type::NULL_VALUE;
  }
  // The string as the parser unescaped it; its length is explicit, so an embedded NUL survives.
  std::string_view text() const { return value.get_string().value_unsafe(); }
  std::optional<std::string_view> optionalText() const {
    if (!present || value.type() != element_type::STRING) return std::nullopt;
    return text();
  }
};

std::optional<std::string> toOptionalString(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::optional<std::string>(std::in_place, text->data(), text->size());
}

bool keepEverything(std::optional<std::string_view>, std::string_view) { return true; }

// Checks one element of "tasks" and, when `keep` accepts its date, appends it to `tasks`.
bool decodeTask(element value, std::string_view today, TaskDateFilter keep, std::vector<Task>& tasks) {
  if (value.type() != element_type::OBJECT) return false;
  Member id, title, date, db, priority;
  // One pass over the members instead of a lookup per field: tasks may carry many members we ignore.
  const simdjson::dom::object object = value.get_object().value_unsafe();
  for (const auto [key, member] : object) {
    if (key.empty()) continue;
    switch (key[0]) {
      case 'i':
        if (nameIs(key, "id")) id.set(member);
        break;
      case 't':
        if (nameIs(key, "title")) title.set(member);
        break;
      case 'd':
        if (nameIs(key, "date")) {
          date.set(member);
        } else if (nameIs(key, "db")) {
          db.set(member);
        }
        break;
      case 'p':
        if (nameIs(key, "priority")) priority.set(member);
        break;
      default:
        break;
    }
  }
  if (!id.isString() || !title.isString() || !date.isOptionalText() || !db.isOptionalText() ||
      !priority.isOptionalText()) {
    return false;
  }
  const std::optional<std::string_view> dateText = date.optionalText();
  if (!keep(dateText, today)) return true;
  tasks.emplace_back(std::string(id.text()), std::string(title.text()), toOptionalString(dateText),
                     toOptionalString(db.optionalText()), toOptionalString(priority.optionalText()));
  return true;
}

}  // namespace

std::optional<TaskList> decodeTaskList(std::string_view body) { return decodeTaskList(body, keepEverything); }

std::optional<TaskList> decodeTaskList(std::string_view body, TaskDateFilter keep) {
  element root;
  // The parser copies the body into its own padded buffer and validates UTF-8 while parsing.
  if (threadParser().parse(body.data(), body.size()).get(root) != simdjson::SUCCESS) return std::nullopt;
  if (root.type() != element_type::OBJECT) return std::nullopt;

  Member tasks, today;
  const simdjson::dom::object object = root.get_object().value_unsafe();
  for (const auto [key, member] : object) {
    if (nameIs(key, "tasks")) {
      tasks.set(member);
    } else if (nameIs(key, "today")) {
      today.set(member);
    }
  }
  // "today" is read first so that `keep` can use it, wherever it stands in the document.
  if (!today.isString()) return std::nullopt;
  if (!tasks.present || tasks.value.type() != element_type::ARRAY) return std::nullopt;

  if (keep == nullptr) keep = keepEverything;
  TaskList list;
  list.today.assign(today.text());
  const simdjson::dom::array array = tasks.value.get_array().value_unsafe();
  list.tasks.reserve(array.size());
  for (const element item : array) {
    if (!decodeTask(item, list.today, keep, list.tasks)) return std::nullopt;
  }
  return list;
}

}  // namespace tidewick
