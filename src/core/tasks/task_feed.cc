#include "tasks/task_feed.h"

#include <algorithm>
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

// The due rule, on NFC forms (whose byte order is text order): a non-empty date that is not after today. The date
// itself counts as due: only a date strictly after today is left out.
bool dueOnComposed(std::string_view composedDate, std::string_view composedToday) {
  return !composedDate.empty() && compareBytes(composedToday, composedDate) >= 0;
}

// Keeps the due tasks of a document as views, each with its order key, so that only due tasks are copied, once,
// already in display order. NFC forms are worked out once: today's per document, a date's per task (where it also
// serves as the order key).
class DueCollector final : public TaskViewSink {
 public:
  DueCollector() {
    views_.clear();
    keys_.clear();
  }
  ~DueCollector() override {
    // A huge list's vectors go with it; those of usual lists stay for the next refresh.
    if (views_.capacity() * sizeof(TaskView) + keys_.capacity() * sizeof(OrderKey) > kKeptDecodeBytes) {
      std::vector<TaskView>().swap(views_);
      std::vector<OrderKey>().swap(keys_);
    }
  }
  DueCollector(const DueCollector&) = delete;
  DueCollector& operator=(const DueCollector&) = delete;

  void start(std::string_view today, std::size_t taskCount) override {
    today_ = today;
    composedToday_ = toNFC(today);
    views_.reserve(taskCount);
    keys_.reserve(taskCount);
  }

  void task(const TaskView& view) override {
    if (!view.date) return;
    // ASCII is its own NFC form.
    if (!isAscii(*view.date)) {
      composedTask(view);
    } else if (dueOnComposed(*view.date, composedToday_)) {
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
    keys_.push_back({ranks_.rank(view.priority.value_or(std::string_view())), composedDate});
  }

  // Out of line: the usual date is ASCII.
  [[gnu::noinline]] void composedTask(const TaskView& view) {
    std::string date = toNFC(*view.date);
    if (dueOnComposed(date, composedToday_)) keep(view, composed_.emplace_front(std::move(date)));
  }

  std::string_view today_;
  std::string composedToday_;
  std::forward_list<std::string> composed_;  // NFC forms of non-ASCII due dates, which keys_ point into
  // Per thread and kept between refreshes of usual sizes, like the decoder's buffers the views point into: a large
  // list would otherwise take fresh pages from the system at every refresh.
  static thread_local std::vector<TaskView> views_;
  static thread_local std::vector<OrderKey> keys_;
  PriorityRankMemo ranks_;
};

thread_local std::vector<TaskView> DueCollector::views_;
thread_local std::vector<OrderKey> DueCollector::keys_;

}  // namespace

bool isDue(const Task& task, std::string_view today) {
  return task.date && dueOnComposed(toNFC(*task.date), toNFC(today));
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
  request.maxBodyBytes = kTaskListMaxBodyBytes;
  return request;
}

bool isLargeAnswer(std::size_t bodyBytes) { return bodyBytes > kKeptDecodeBytes; }

std::optional<TaskFeed> taskFeedFromResponse(int status, std::string_view body) {
  if (status != 200) return std::nullopt;
  // Filtering while decoding: the tasks that are not due are checked but never built.
  std::optional<TaskFeed> feed;
  {
    DueCollector due;
    if (decodeTaskViews(body, due)) feed = TaskFeed{due.tasksInOrder(), std::string(due.today())};
  }
  // Everything kept is copied out of the decoder's buffers by now.
  releaseLargeDecodeBuffers();
  return feed;
}

}  // namespace tidewick
