/*
 * Builds and filters the task-list JSON the service sends, and picks apart what clients send:
 * dates, a Cookie header and small JSON bodies. The functions share no state: the day and the set
 * of finished ids come in as arguments. Day offsets in the sample table become dates around the
 * given day through addDays, and withoutDoneTasks applies the same set of ids to a document from
 * elsewhere. JSON is read with simdjson, whose elements point into their parser, so a parser must
 * stay alive while its result is in use.
 */
#include "demo_content.h"

#include <glib.h>
#include <simdjson.h>

#include "handles/glib_handle.h"
#include "tasks/task_decoder.h"
#include "tray/chat_script.h"

namespace tidewick {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Views onto string literals, so the table can be constexpr. The offset becomes a date only when a
// document is built.
struct SampleTask {
  std::string_view id;
  std::string_view title;
  std::optional<int> dayOffset;  // from today; none: an undated task
  std::string_view db;
  std::optional<std::string_view> priority;
};

// One of each case the desktop program sorts and marks differently: due today with and without urgency, late,
// late with a textual priority, not yet due, undated, and a title that breaks naive quoting. Not in date order,
// so a client that forgets to sort shows it.
constexpr SampleTask kSampleTasks[] = {
    {"demo-5", "Book the dentist appointment", 1, "Health", "Medium"},
    {"demo-3", "Return the library books", -1, "Personal", std::nullopt},
    {kTrickyTaskId, kTrickyTaskTitle, 0, "Inbox", "Medium"},
    {"demo-1", "Prepare the quarterly report", 0, "Work", "High"},
    {"demo-7", "Learn a new song on the guitar", std::nullopt, "Someday", std::nullopt},
    {"demo-4", "Send the signed contract to the notary", -3, "Work", "Due today"},
    {"demo-2", "Pay the electricity bill", 0, "Home", "must"},
    {"demo-6", "Plan the team offsite", 7, "Work", "Low"},
};

// Returns a view into the caller's text, so that text must outlive the result. Line breaks are not
// trimmed.
std::string_view trimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The result points into `parser`: keep the parser alive and don't parse again with it while using
// the element. The padded copy may go at once, since the DOM parser keeps its own copy of the
// strings.
std::optional<element> parse(simdjson::dom::parser& parser, std::string_view body) {
  element root;
  if (parser.parse(simdjson::padded_string(body)).get(root) != simdjson::SUCCESS) return std::nullopt;
  return root;
}

// A missing member and one that is not a string both give false, because the lookup error travels
// through get_string to get.
bool memberIs(element object, std::string_view name, std::string_view expected) {
  std::string_view text;
  return object[name].get_string().get(text) == simdjson::SUCCESS && text == expected;
}

}  // namespace

// Checks the shape first, so that `number` meets digits only. GLib then settles month lengths and
// leap years: 2024-02-29 passes, 2023-02-29 does not.
bool isIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const auto number = [&](std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  // GDate has no year 0, hence the lower bound.
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 &&
         g_date_valid_dmy(static_cast<GDateDay>(day), static_cast<GDateMonth>(month), static_cast<GDateYear>(year));
}

std::string localToday() {
  const DateTimePtr now{g_date_time_new_now_local()};
  const GCharPtr text{g_date_time_format(now.get(), "%Y-%m-%d")};
  return text.get();
}

// Works across months and years: "2024-03-01" with -1 gives "2024-02-29".
std::string addDays(std::string_view date, int days) {
  GDate day;
  // A GDate on the stack holds garbage until cleared, and GLib's date functions check its flags.
  g_date_clear(&day, 1);
  const auto part = [&](std::size_t from, std::size_t count) {
    // stoi reads base 10, so "08" is 8 and not a broken octal number.
    return std::stoi(std::string(date.substr(from, count)));
  };
  g_date_set_dmy(&day, static_cast<GDateDay>(part(8, 2)), static_cast<GDateMonth>(part(5, 2)),
                 static_cast<GDateYear>(part(0, 4)));
  if (days >= 0) {
    g_date_add_days(&day, static_cast<guint>(days));
  } else {
    // GLib takes an unsigned count, so the sign picks the function.
    g_date_subtract_days(&day, static_cast<guint>(-days));
  }
  char text[16];
  g_snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(g_date_get_year(&day)),
             static_cast<unsigned>(g_date_get_month(&day)), static_cast<unsigned>(g_date_get_day(&day)));
  return text;
}

std::string sampleTaskDocument(std::string_view today, const std::set<std::string>& done) {
  // An absent value becomes a bare null, not the string "null".
  const auto optionalText = [](const std::optional<std::string>& text) { return text ? jsString(*text) : "null"; };
  std::string document = "{\n  \"today\": " + jsString(today) + ",\n  \"tasks\": [";
  // Turns false at the first task written, not the first one looked at, so skipped tasks leave no
  // stray comma.
  bool first = true;
  for (const SampleTask& task : kSampleTasks) {
    if (done.contains(std::string(task.id))) continue;
    const std::optional<std::string> date =
        task.dayOffset ? std::optional(addDays(today, *task.dayOffset)) : std::nullopt;
    const std::optional<std::string> priority =
        task.priority ? std::optional(std::string(*task.priority)) : std::nullopt;
    document += first ? "\n    " : ",\n    ";
    first = false;
    document += "{\"id\": " + jsString(task.id) + ", \"title\": " + jsString(task.title) +
                ", \"date\": " + optionalText(date) + ", \"db\": " + jsString(task.db) +
                ", \"priority\": " + optionalText(priority) + "}";
  }
  // With every task done the list closes on its own line as [].
  document += first ? "]\n}\n" : "\n  ]\n}\n";
  return document;
}

// Example: with "a" done, {"tasks": [{"id": "a"}, {"id": "b"}]} becomes {"tasks":[{"id":"b"}]} and
// a line break. The rebuilt text loses its original spacing, so the early returns matter wherever
// the bytes must stay the same.
std::string withoutDoneTasks(std::string_view body, const std::set<std::string>& done) {
  if (done.empty()) return std::string(body);
  const std::optional<TaskList> list = decodeTaskList(body);
  if (!list) return std::string(body);
  bool anyDone = false;
  for (const Task& task : list->tasks) anyDone = anyDone || done.contains(task.id);
  if (!anyDone) return std::string(body);

  // Rebuilt member by member so that members the service may add later pass through untouched.
  simdjson::dom::parser parser;
  const std::optional<element> root = parse(parser, body);
  if (!root) return std::string(body);
  std::string out = "{";
  bool firstMember = true;
  // No error check here: this depends on decodeTaskList having turned down a body whose root is
  // not an object.
  const simdjson::dom::object members = root->get_object().value_unsafe();
  for (const auto [key, value] : members) {
    if (!firstMember) out += ',';
    firstMember = false;
    // simdjson hands out keys unescaped, so they must be escaped again.
    out += jsString(key);
    out += ':';
    if (key != "tasks" || value.type() != element_type::ARRAY) {
      out += simdjson::to_string(value);
      continue;
    }
    out += '[';
    bool firstTask = true;
    const simdjson::dom::array tasks = value.get_array().value_unsafe();
    for (const element task : tasks) {
      std::string_view id;
      // A task whose id is missing or not a string is kept.
      if (task["id"].get_string().get(id) == simdjson::SUCCESS && done.contains(std::string(id))) continue;
      if (!firstTask) out += ',';
      firstTask = false;
      out += simdjson::to_string(task);
    }
    out += ']';
  }
  out += "}\n";
  return out;
}

// Example: a=1; session="x", session=y gives x and y for "session". Duplicates are kept, so the
// caller decides which one counts.
std::vector<std::string> cookieValues(std::string_view cookieHeader, std::string_view name) {
  std::vector<std::string> values;
  // Several Cookie headers may arrive joined with commas; a cookie value never holds a comma or a semicolon.
  while (!cookieHeader.empty()) {
    const std::size_t end = cookieHeader.find_first_of(";,");
    const std::string_view pair = trimSpaces(cookieHeader.substr(0, end));
    // At the last pair, npos + 1 would wrap to 0 and start over without end, so the rest is set to
    // empty instead.
    cookieHeader = end == std::string_view::npos ? std::string_view() : cookieHeader.substr(end + 1);
    // Splits at the first "=", so a value may hold more of them.
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) continue;
    if (trimSpaces(pair.substr(0, equals)) != name) continue;
    std::string_view value = trimSpaces(pair.substr(equals + 1));
    // The size check keeps a lone quote from counting as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    values.emplace_back(value);
  }
  return values;
}

bool isMarkDoneBody(std::string_view body) {
  simdjson::dom::parser parser;
  const std::optional<element> root = parse(parser, body);
  return root && root->type() == element_type::OBJECT && memberIs(*root, "kind", "status") &&
         memberIs(*root, "value", "Done");
}

std::optional<std::string> chatMessageText(std::string_view body) {
  simdjson::dom::parser parser;
  const std::optional<element> root = parse(parser, body);
  std::string_view text;
  if (!root || root->type() != element_type::OBJECT) return std::nullopt;
  if ((*root)["text"].get_string().get(text) != simdjson::SUCCESS) return std::nullopt;
  // Copied, because the view points into the parser, which ends with this function. An empty
  // string is a valid text.
  return std::string(text);
}

std::string jsonStringArray(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += jsString(items[i]);
  }
  out += "]";
  return out;
}

}  // namespace tidewick
