#include "tasks/task_order.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "text/unicode_text.h"

namespace tidewick {
namespace {

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

int rankOfPriority(std::string_view priority) {
  const std::string p = toLowerCase(priority);
  // Prefer anything due today or marked must; "must not" is still a must.
  if (contains(p, "today") || contains(p, "must")) return 0;
  // Prefer high over the rest, unless the text negates it ("not high").
  if (contains(p, "high")) return contains(p, "not") ? 2 : 1;
  return 2;
}

std::string_view dateOf(const Task& task) { return task.date ? std::string_view(*task.date) : std::string_view(); }

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

int priorityRank(const Task& task) { return rankOfPriority(task.priority ? *task.priority : std::string_view()); }

bool orderedBefore(const Task& a, const Task& b) {
  // Prefer the more urgent rank; dates only break ties within a rank.
  const int rankA = priorityRank(a);
  const int rankB = priorityRank(b);
  if (rankA != rankB) return rankA < rankB;
  // Prefer the earlier date; an absent date counts as the empty text, which sorts first.
  return textBefore(dateOf(a), dateOf(b));
}

namespace {

// Ranks the priority texts of a list, remembering the first few distinct texts: a list usually repeats a handful
// of priorities, and lower-casing each again would cost more than the comparison.
class RankMemo {
 public:
  int rank(const Task& task) {
    const std::string_view text = task.priority ? std::string_view(*task.priority) : std::string_view();
    for (const auto& [seenText, seenRank] : seen_) {
      if (seenText == text) return seenRank;
    }
    const int computed = rankOfPriority(text);
    if (seen_.size() < kCapacity) seen_.emplace_back(text, computed);
    return computed;
  }

 private:
  static constexpr std::size_t kCapacity = 8;
  std::vector<std::pair<std::string_view, int>> seen_;
};

// Positions of the tasks in display order, for a list whose dates all fit in 16 bytes. A stable radix sort, least
// significant digit first, over the digits rank, date bytes 1 to 16 (zero-padded) and date length: zero padding
// with the length last orders exactly as the bytes do, a proper prefix first. Digits that every task shares are
// skipped, so the usual list of a few distinct dates takes a handful of linear passes.
std::vector<std::uint32_t> radixOrder(const std::vector<int>& ranks, const std::vector<std::string_view>& dates) {
  constexpr std::size_t kDigits = 18;
  constexpr std::size_t kWords = 3;  // a row of 18 digits, padded to whole 64-bit words
  using Row = std::array<std::uint64_t, kWords>;
  const std::size_t count = ranks.size();
  std::vector<Row> rows(count);  // zero-filled, which pads the dates
  const auto digitsOf = [&](std::size_t i) { return reinterpret_cast<std::uint8_t*>(rows[i].data()); };
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* digits = digitsOf(i);
    digits[0] = static_cast<std::uint8_t>(ranks[i]);
    if (!dates[i].empty()) std::memcpy(digits + 1, dates[i].data(), dates[i].size());  // an absent date has no data
    digits[kDigits - 1] = static_cast<std::uint8_t>(dates[i].size());
  }
  // Which digits differ from the first task's anywhere.
  Row differs{};
  for (const Row& row : rows) {
    for (std::size_t w = 0; w < kWords; ++w) differs[w] |= row[w] ^ rows[0][w];
  }
  const auto digitOf = [&](std::uint32_t i, std::size_t d) { return digitsOf(i)[d]; };
  const auto* differing = reinterpret_cast<const std::uint8_t*>(differs.data());

  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
  std::vector<std::uint32_t> scratch(count);
  for (std::size_t d = kDigits; d-- > 0;) {
    if (differing[d] == 0) continue;
    // Counted in four interleaved tallies: dates repeat, and one tally would bump the same counter back to back.
    std::array<std::array<std::uint32_t, 256>, 4> tallies{};
    for (std::size_t i = 0; i < count; ++i) ++tallies[i % 4][digitOf(static_cast<std::uint32_t>(i), d)];
    std::array<std::uint32_t, 256> start;
    std::uint32_t offset = 0;
    for (std::size_t v = 0; v < 256; ++v) {
      start[v] = offset;
      offset += tallies[0][v] + tallies[1][v] + tallies[2][v] + tallies[3][v];
    }
    for (const std::uint32_t i : order) scratch[start[digitOf(i, d)]++] = i;
    order.swap(scratch);
  }
  return order;
}

// The general case: any date length, compared as bytes, the original position breaking ties.
std::vector<std::uint32_t> comparisonOrder(const std::vector<int>& ranks, const std::vector<std::string_view>& dates) {
  std::vector<std::uint32_t> order(ranks.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (ranks[a] != ranks[b]) return ranks[a] < ranks[b];
    return dates[a] < dates[b];
  });
  return order;
}

}  // namespace

void sortTasks(std::vector<Task>& tasks) {
  if (tasks.size() < 2) return;
  // The order of std::stable_sort with orderedBefore, computed on each task's rank and composed date worked out
  // once instead of at every comparison. Text order is byte order of the NFC forms; ASCII is its own NFC form.
  std::deque<std::string> composed;  // NFC forms of non-ASCII dates; a deque keeps the views into it valid
  std::vector<int> ranks;
  std::vector<std::string_view> dates;
  ranks.reserve(tasks.size());
  dates.reserve(tasks.size());
  RankMemo memo;
  bool allShort = true;
  for (const Task& task : tasks) {
    std::string_view date = dateOf(task);
    if (!isAscii(date)) date = composed.emplace_back(toNFC(date));
    allShort = allShort && date.size() <= 16;
    ranks.push_back(memo.rank(task));
    dates.push_back(date);
  }
  const std::vector<std::uint32_t> order = allShort ? radixOrder(ranks, dates) : comparisonOrder(ranks, dates);
  std::vector<Task> sorted;
  sorted.reserve(tasks.size());
  for (const std::uint32_t i : order) sorted.push_back(std::move(tasks[i]));
  tasks = std::move(sorted);
}

}  // namespace tidewick
