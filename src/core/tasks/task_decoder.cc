#include "tasks/task_decoder.h"

#include <simdjson.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace tidewick {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// One parser per thread: it keeps its buffers between documents of usual sizes, and refreshes may decode on
// several threads.
simdjson::dom::parser& threadParser() {
  thread_local simdjson::dom::parser parser;
  return parser;
}

// Whether `token` is a number as RFC 8259 writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view token) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
    return i - start;
  };
  if (i < token.size() && token[i] == '-') ++i;
  if (i < token.size() && token[i] == '0') {
    ++i;
  } else if (digits() == 0) {
    return false;
  }
  if (i < token.size() && token[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == token.size();
}

bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// `body` with every well-formed number outside strings written as 0, everything else byte for byte. The decoder
// reads no number's value (a number where it expects text fails the same as 0 does), so the copy is accepted or
// rejected exactly as the body would be by a parser that holds numbers of any size. A malformed number stays as it
// is, for the parser to reject.
std::string withNumbersAsZero(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  std::size_t i = 0;
  while (i < body.size()) {
    const char c = body[i];
    if (c == '"') {
      // A string, escapes included, is copied whole; an unterminated one runs to the end and fails the parse.
      const std::size_t start = i++;
      while (i < body.size() && body[i] != '"') i += body[i] == '\\' ? 2 : 1;
      i = std::min(i + 1, body.size());
      out.append(body, start, i - start);
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const std::size_t start = i;
      while (i < body.size() && isNumberChar(body[i])) ++i;
      const std::string_view token = body.substr(start, i - start);
      if (isJsonNumber(token)) {
        out += '0';
      } else {
        out.append(token);
      }
    } else {
      out += c;
      ++i;
    }
  }
  return out;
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
      case element_type::NULL_VALUE: state = State::kNull; break;
      default: state = State::kOther; break;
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
      default: break;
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

void releaseLargeDecodeBuffers() {
  simdjson::dom::parser& parser = threadParser();
  // The capacity is the longest document the buffers were sized for; a fresh parser holds nothing until it parses.
  if (parser.capacity() > kKeptDecodeBytes) parser = simdjson::dom::parser{};
}

bool decodeTaskViews(std::string_view body, TaskViewSink& sink) {
  element root;
  // The parser copies the body into its own padded buffer and validates UTF-8 while parsing.
  simdjson::error_code error = threadParser().parse(body.data(), body.size()).get(root);
  if (error == simdjson::NUMBER_ERROR) {
    // A valid document may hold numbers beyond what the parser stores (a 21-digit id, 1e400) in members nobody
    // reads; parsed again with its numbers neutralised, it is judged on everything else. Rare, so the copy costs
    // the usual answer nothing.
    const std::string neutral = withNumbersAsZero(body);
    error = threadParser().parse(neutral.data(), neutral.size()).get(root);
  }
  if (error != simdjson::SUCCESS) return false;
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
  const bool decoded = decodeTaskViews(body, sink);
  releaseLargeDecodeBuffers();  // the list owns its text
  if (!decoded) return std::nullopt;
  return list;
}

}  // namespace tidewick
