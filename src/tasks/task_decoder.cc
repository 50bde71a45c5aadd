#include "tasks/task_decoder.h"

#include <simdjson.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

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

// A member that must be a string or may also be null or absent. It is classified when seen, so that each value's
// type and text are read once; with duplicate names the last one counts, as with a reader that builds a dictionary.
struct TextMember {
  enum class State : unsigned char { kAbsent, kNull, kString, kOther };
  State state = State::kAbsent;
  std::string_view text;  // the parser's unescaped string; its length is explicit, so an embedded NUL survives

  void set(element value) {
    switch (value.type()) {
      case element_type::STRING:
        state = State::kString;
        text = value.get_string().value_unsafe();
        break;
      case element_type::NULL_VALUE:
        state = State::kNull;
        break;
      default:
        state = State::kOther;
        break;
    }
  }
  bool isString() const { return state == State::kString; }
  // Absent, null or a string; anything else fails the document.
  bool isOptionalText() const { return state != State::kOther; }
  std::optional<std::string_view> optionalText() const {
    if (state != State::kString) return std::nullopt;
    return text;
  }
};

// Checks one element of "tasks" and reads it into `view`.
bool decodeTask(element value, TaskView& view) {
  simdjson::dom::object object;
  if (value.get_object().get(object) != simdjson::SUCCESS) return false;
  TextMember id, title, date, db, priority;
  // One pass over the members instead of a lookup per field: tasks may carry many members we ignore.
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
  view.id = id.text;
  view.title = title.text;
  view.date = date.optionalText();
  view.db = db.optionalText();
  view.priority = priority.optionalText();
  return true;
}

// Stand-ins that a Task member is initialised from: the conversion builds the string right in the member, where
// a string built first would be moved in, and an empty member assigned to would go through the general replace.
struct Text {
  std::string_view text;
  operator std::string() const { return std::string(text); }
};
struct OptionalText {
  std::optional<std::string_view> text;
  operator std::optional<std::string>() const {
    if (!text) return std::nullopt;
    return std::optional<std::string>(std::in_place, text->data(), text->size());
  }
};

// The whole Task, for emplace_back: the conversion returns it as a prvalue, built right in the vector's storage,
// also where the compiler cannot initialise an aggregate from parentheses (clang before 16).
struct TaskFromView {
  const TaskView& view;
  operator Task() const {
    return Task{Text{view.id}, Text{view.title}, OptionalText{view.date}, OptionalText{view.db},
                OptionalText{view.priority}};
  }
};

// Collects every task, for decodeTaskList.
class ListSink final : public TaskViewSink {
 public:
  explicit ListSink(TaskList& list) : list_(list) {}
  void start(std::string_view today, std::size_t taskCount) override {
    list_.today.assign(today);
    list_.tasks.reserve(taskCount);
  }
  void task(const TaskView& view) override { view.appendTo(list_.tasks); }

 private:
  TaskList& list_;
};

}  // namespace

void TaskView::appendTo(std::vector<Task>& tasks) const { tasks.emplace_back(TaskFromView{*this}); }

bool decodeTaskViews(std::string_view body, TaskViewSink& sink) {
  element root;
  // The parser copies the body into its own padded buffer and validates UTF-8 while parsing.
  if (threadParser().parse(body.data(), body.size()).get(root) != simdjson::SUCCESS) return false;
  if (root.type() != element_type::OBJECT) return false;

  TextMember today;
  element tasks;
  bool hasTasks = false;
  const simdjson::dom::object object = root.get_object().value_unsafe();
  for (const auto [key, member] : object) {
    if (nameIs(key, "tasks")) {
      tasks = member;
      hasTasks = true;
    } else if (nameIs(key, "today")) {
      today.set(member);
    }
  }
  // "today" goes first, wherever it stands in the document, so that the sink can judge each task by it.
  if (!today.isString()) return false;
  if (!hasTasks || tasks.type() != element_type::ARRAY) return false;

  const simdjson::dom::array array = tasks.get_array().value_unsafe();
  sink.start(today.text, array.size());
  TaskView view;
  for (const element item : array) {
    if (!decodeTask(item, view)) return false;
    sink.task(view);
  }
  return true;
}

std::optional<TaskList> decodeTaskList(std::string_view body) {
  TaskList list;
  ListSink sink(list);
  if (!decodeTaskViews(body, sink)) return std::nullopt;
  return list;
}

}  // namespace tidewick
