#include "tasks/task_feed.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <forward_list>
#include <utility>

#include "net/url.h"
#include "tasks/task_decoder.h"
#include "tasks/task_order.h"
#include "text/unicode_text.h"

namespace tidewick {
namespace {

// The one due rule, on the date alone.
bool isDueDate(std::optional<std::string_view> date, std::string_view today) {
  // The date itself counts as due: only a date strictly after today is left out.
  return date && !date->empty() && !textBefore(today, *date);
}

// Byte order, as std::string_view::compare, comparing eight bytes at a time without a library call: dates are
// short and mostly share their first eight bytes.
int compareBytes(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i + 8 <= common; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  }
  for (; i < common; ++i) {
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Keeps the due tasks of a document as views, each with its order key, so that only due tasks are copied, once,
// already in display order. Applies the rule of isDueDate to NFC forms worked out once: today's per document, a
// date's per task (where it also serves as the order key).
class DueCollector final : public TaskViewSink {
 public:
  DueCollector() {
    views_.clear();
    keys_.clear();
  }

  void start(std::string_view today, std::size_t taskCount) override {
    today_ = today;
    composedToday_ = toNFC(today);
    views_.reserve(taskCount);
    keys_.reserve(taskCount);
  }

  void task(const TaskView& view) override {
    if (!view.date || view.date->empty()) return;
    // ASCII is its own NFC form, and NFC forms in byte order are in text order.
    if (!isAscii(*view.date)) {
      composedTask(view);
    } else if (compareBytes(composedToday_, *view.date) >= 0) {
      keep(view, *view.date);
    }
  }

  // The due tasks, owned, in display order.
  std::vector<Task> tasksInOrder() const {
    const std::vector<std::uint32_t> order = displayOrder(keys_);
    std::vector<Task> tasks;
    tasks.reserve(order.size());
    // Each task is written once, as it is built: the list is large, and a first pass of empty tasks costs a whole
    // trip through memory. Display order visits the document's text out of order; fetching a few tasks ahead
    // hides most of the misses.
    constexpr std::size_t kViewAhead = 16;
    constexpr std::size_t kTextAhead = 8;
    for (std::size_t n = 0; n < order.size(); ++n) {
      if (n + kViewAhead < order.size()) __builtin_prefetch(&views_[order[n + kViewAhead]]);
      if (n + kTextAhead < order.size()) {
        const TaskView& ahead = views_[order[n + kTextAhead]];
        __builtin_prefetch(ahead.id.data());
        __builtin_prefetch(ahead.title.data());
      }
      views_[order[n]].appendTo(tasks);
    }
    return tasks;
  }

  std::string_view today() const { return today_; }

 private:
  void keep(const TaskView& view, std::string_view composedDate) {
    views_.push_back(view);
    keys_.push_back({rank(view.priority.value_or(std::string_view())), composedDate});
  }

  // Out of line: the usual date is ASCII.
  [[gnu::noinline]] void composedTask(const TaskView& view) {
    std::string date = toNFC(*view.date);
    if (compareBytes(composedToday_, date) >= 0) keep(view, composed_.emplace_front(std::move(date)));
  }

  // A list repeats a handful of priority texts; remembering the first few spares lower-casing each again.
  int rank(std::string_view priority) {
    for (std::size_t i = 0; i < seenCount_; ++i) {
      if (seen_[i].first.size() == priority.size() && compareBytes(seen_[i].first, priority) == 0) {
        return seen_[i].second;
      }
    }
    const int computed = priorityTextRank(priority);
    if (seenCount_ < seen_.size()) seen_[seenCount_++] = {priority, computed};
    return computed;
  }

  std::string_view today_;
  std::string composedToday_;
  std::forward_list<std::string> composed_;  // NFC forms of non-ASCII due dates, which keys_ point into
  // Per thread and kept between refreshes, like the decoder's buffers the views point into: a large list would
  // otherwise take fresh pages from the system at every refresh.
  static thread_local std::vector<TaskView> views_;
  static thread_local std::vector<OrderKey> keys_;
  std::array<std::pair<std::string_view, int>, 8> seen_;
  std::size_t seenCount_ = 0;
};

thread_local std::vector<TaskView> DueCollector::views_;
thread_local std::vector<OrderKey> DueCollector::keys_;

}  // namespace

bool isDue(const Task& task, std::string_view today) {
  return isDueDate(task.date ? std::optional<std::string_view>(*task.date) : std::nullopt, today);
}

std::vector<Task> dueTasks(std::vector<Task> tasks, std::string_view today) {
  std::erase_if(tasks, [today](const Task& task) { return !isDue(task, today); });
  return tasks;
}

std::optional<HttpRequest> taskListRequest(std::string_view home, std::string_view cookieHeader) {
  if (cookieHeader.empty()) return std::nullopt;
  std::optional<std::string> url = appendPathComponent(home, "api/tasks");
  if (!url) return std::nullopt;
  HttpRequest request;
  request.method = "GET";
  request.url = std::move(*url);
  request.headers.emplace_back("Cookie", std::string(cookieHeader));
  request.timeoutSeconds = 60;
  request.maxBodyBytes = kTaskListMaxBodyBytes;
  return request;
}

std::optional<TaskFeed> taskFeedFromResponse(int status, std::string_view body) {
  if (status != 200) return std::nullopt;
  // Filtering while decoding: the tasks that are not due are checked but never built.
  DueCollector due;
  if (!decodeTaskViews(body, due)) return std::nullopt;
  return TaskFeed{due.tasksInOrder(), std::string(due.today())};
}

}  // namespace tidewick
