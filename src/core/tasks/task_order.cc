#include "tasks/task_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <span>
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

}  // namespace

int priorityRank(const Task& task) { return rankOfPriority(task.priority ? *task.priority : std::string_view()); }

int priorityTextRank(std::string_view priority) { return rankOfPriority(priority); }

bool keyBefore(const OrderKey& a, const OrderKey& b) {
  // Prefer the more urgent rank; dates only break ties within a rank.
  if (a.rank != b.rank) return a.rank < b.rank;
  // Prefer the earlier date; an absent date counts as the empty text, which sorts first.
  return a.composedDate < b.composedDate;
}

bool orderedBefore(const Task& a, const Task& b) {
  // Text order is the byte order of the NFC forms.
  const std::string dateA = toNFC(dateOf(a));
  const std::string dateB = toNFC(dateOf(b));
  return keyBefore({priorityRank(a), dateA}, {priorityRank(b), dateB});
}

namespace {

// Positions of the tasks in display order, for a list whose dates all fit in 16 bytes. A stable radix sort, least
// significant digit first, over the digits rank, date bytes 1 to 16 (zero-padded) and date length: zero padding
// with the length last orders exactly as the bytes do, a proper prefix first. Digits that every task shares are
// skipped, so the usual list of a few distinct dates takes a handful of linear passes.
std::vector<std::uint32_t> radixOrder(std::span<const OrderKey> keys) {
  // A row holds the date bytes zero-padded at 0 to 15, the date length at 16 and the rank at 17, padded to whole
  // 64-bit words.
  constexpr std::size_t kLength = 16;
  constexpr std::size_t kRank = 17;
  constexpr std::size_t kWords = 3;
  using Row = std::array<std::uint64_t, kWords>;
  const std::size_t count = keys.size();
  std::vector<Row> rows(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view date = keys[i].composedDate;
    const std::size_t size = date.size();
    Row& row = rows[i];
    if (size >= 8) {
      // Two overlapping 8-byte loads instead of a copy of variable length; the second is shifted so that only
      // bytes 8 to size - 1 remain, followed by zeros (little-endian: the first byte is the lowest).
      std::memcpy(&row[0], date.data(), 8);
      std::memcpy(&row[1], date.data() + size - 8, 8);
      row[1] = size == 8 ? 0 : row[1] >> (8 * (16 - size));
    } else {
      row[0] = 0;
      row[1] = 0;
      auto* bytes = reinterpret_cast<std::uint8_t*>(row.data());
      for (std::size_t b = 0; b < size; ++b) bytes[b] = static_cast<std::uint8_t>(date[b]);
    }
    row[2] = size | static_cast<std::uint64_t>(keys[i].rank) << 8;
  }
  static_assert(std::endian::native == std::endian::little, "rows are laid out for a little-endian machine");
  const auto digitOf = [&](std::uint32_t i, std::size_t d) {
    return reinterpret_cast<const std::uint8_t*>(rows[i].data())[d];
  };

  // Which digits differ from the first task's anywhere; only those get a pass.
  std::uint64_t differs0 = 0, differs1 = 0, differs2 = 0;  // in registers, not an array kept in memory
  for (const Row& row : rows) {
    differs0 |= row[0] ^ rows[0][0];
    differs1 |= row[1] ^ rows[0][1];
    differs2 |= row[2] ^ rows[0][2];
  }
  const Row differs{differs0, differs1, differs2};
  const auto* differing = reinterpret_cast<const std::uint8_t*>(differs.data());
  std::array<std::size_t, 18> passes;  // least significant first
  std::size_t passCount = 0;
  if (differing[kLength] != 0) passes[passCount++] = kLength;
  for (std::size_t d = kLength; d-- > 0;) {
    if (differing[d] != 0) passes[passCount++] = d;
  }
  if (differing[kRank] != 0) passes[passCount++] = kRank;

  // Every pass's tally in one read of the rows: the tallies do not depend on the order so far. Each is kept in
  // four interleaved copies: dates repeat, and a single counter bumped back to back would serialise the loop.
  using Tally = std::array<std::array<std::uint32_t, 256>, 4>;
  std::vector<Tally> tallies(passCount);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t p = 0; p < passCount; ++p) ++tallies[p][i % 4][digitOf(static_cast<std::uint32_t>(i), passes[p])];
  }

  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
  std::vector<std::uint32_t> scratch(count);
  for (std::size_t p = 0; p < passCount; ++p) {
    std::array<std::uint32_t, 256> start;
    std::array<std::uint32_t, 256> end;
    std::uint32_t offset = 0;
    for (std::size_t v = 0; v < 256; ++v) {
      start[v] = offset;
      offset += tallies[p][0][v] + tallies[p][1][v] + tallies[p][2][v] + tallies[p][3][v];
      end[v] = offset;
    }
    // The front half fills each digit's slots from their start, the back half, walked backwards, from their end:
    // two independent chains of counter updates instead of one, and both keep the order within a digit.
    const std::size_t d = passes[p];
    const std::size_t half = count / 2;
    for (std::size_t k = 0; k < half; ++k) {
      const std::uint32_t front = order[k];
      const std::uint32_t back = order[count - 1 - k];
      scratch[start[digitOf(front, d)]++] = front;
      scratch[--end[digitOf(back, d)]] = back;
    }
    if (count % 2 != 0) scratch[start[digitOf(order[half], d)]] = order[half];
    order.swap(scratch);
  }
  return order;
}

// The general case: any date length, the original position breaking ties.
std::vector<std::uint32_t> comparisonOrder(std::span<const OrderKey> keys) {
  std::vector<std::uint32_t> order(keys.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return keyBefore(keys[a], keys[b]); });
  return order;
}

}  // namespace

std::vector<std::uint32_t> displayOrder(std::span<const OrderKey> keys) {
  if (keys.size() < 2) return keys.empty() ? std::vector<std::uint32_t>() : std::vector<std::uint32_t>{0};
  const bool allShort =
      std::all_of(keys.begin(), keys.end(), [](const OrderKey& key) { return key.composedDate.size() <= 16; });
  return allShort ? radixOrder(keys) : comparisonOrder(keys);
}

void sortTasks(std::vector<Task>& tasks) {
  if (tasks.size() < 2) return;
  // The order of std::stable_sort with orderedBefore, computed on each task's rank and composed date worked out
  // once instead of at every comparison. Text order is byte order of the NFC forms; ASCII is its own NFC form.
  std::deque<std::string> composed;  // NFC forms of non-ASCII dates; a deque keeps the views into it valid
  std::vector<OrderKey> keys;
  keys.reserve(tasks.size());
  PriorityRankMemo memo;
  for (const Task& task : tasks) {
    std::string_view date = dateOf(task);
    if (!isAscii(date)) date = composed.emplace_back(toNFC(date));
    keys.push_back({memo.rank(task.priority ? std::string_view(*task.priority) : std::string_view()), date});
  }
  const std::vector<std::uint32_t> order = displayOrder(keys);
  std::vector<Task> sorted;
  sorted.reserve(tasks.size());
  for (const std::uint32_t i : order) sorted.push_back(std::move(tasks[i]));
  tasks = std::move(sorted);
}

}  // namespace tidewick
