#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>

#include "fake/fake_platform.h"
#include "app/app_delegate.h"
#include "tray/status_menu.h"
#include "tasks/task_feed.h"

namespace tidewick {
namespace {

// A task-list answer of `count` tasks as the service could send it: mixed-script titles of varying length, 60% due
// (today or earlier), 30% in the future, 10% with a null or absent date, a spread of priority texts.
std::string makeDocument(std::size_t count) {
  static const char* const kTitles[] = {
      "Call the bank",
      "R\u00e9sum\u00e9 \u00fcberarbeiten f\u00fcr die Bewerbung bei der Stadtverwaltung",
      "\u4f1a\u8bae\u7eaa\u8981\u6574\u7406",
      "Ship the release \U0001F680 and tell everyone in #general",
      "Pay rent",
      "\u00c9crire \u00e0 l'\u00e9cole au sujet de la sortie de fin d'ann\u00e9e \U0001F68C",
      "\u6708\u672b\u306e\u8acb\u6c42\u66f8\u3092\u78ba\u8a8d\u3059\u308b \U0001F4B4",
      "Review \\\"quarterly\\\" numbers\\\\drafts",  // JSON escapes
  };
  static const char* const kPriorities[] = {"\"High\"", "\"must\"", "\"Due today\"", "\"not high\"", "\"Low\"", ""};
  static const char* const kDueDates[] = {"2026-12-16", "2026-12-15", "2026-11-30", "2025-06-01", "2026-12-01"};
  static const char* const kFutureDates[] = {"2026-12-17", "2027-01-04", "2026-12-31"};

  std::string body = "{\"today\": \"2026-12-16\", \"user\": {\"name\": \"kim\"}, \"tasks\": [";
  char id[32];
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) body += ",\n";
    std::snprintf(id, sizeof id, "t-%06zu", i);
    body += "{\"id\": \"";
    body += id;
    body += "\", \"title\": \"";
    body += kTitles[(i * 3) % std::size(kTitles)];
    body += "\"";
    const std::size_t slot = i % 20;
    if (slot == 0) {
      // no date member
    } else if (slot == 1) {
      body += ", \"date\": null";
    } else {
      body += ", \"date\": \"";
      body += slot < 8 ? kFutureDates[i % std::size(kFutureDates)] : kDueDates[i % std::size(kDueDates)];
      body += "\"";
    }
    const char* priority = kPriorities[(i * 7) % std::size(kPriorities)];
    if (*priority) {
      body += ", \"priority\": ";
      body += priority;
    }
    if (i % 4 == 0) body += ", \"db\": \"work\"";
    body += ", \"status\": \"Open\"}";
  }
  body += "]}";
  return body;
}

// Built once per size, outside the timed loops.
const std::string& document(std::size_t count) {
  static std::map<std::size_t, std::string> documents;
  auto [it, inserted] = documents.try_emplace(count);
  if (inserted) it->second = makeDocument(count);
  return it->second;
}

void BM_RefreshPipeline(benchmark::State& state) {
  const std::string& body = document(static_cast<std::size_t>(state.range(0)));
  if (!taskFeedFromResponse(200, body)) {
    state.SkipWithError("the benchmark document does not decode");
    return;
  }
  for (auto _ : state) {
    auto feed = taskFeedFromResponse(200, body);
    benchmark::DoNotOptimize(feed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_RefreshPipeline)->Arg(10000);

void BM_ParseOnly(benchmark::State& state) {
  const std::string& body = document(static_cast<std::size_t>(state.range(0)));
  simdjson::dom::parser parser;
  if (parser.parse(body.data(), body.size()).error() != simdjson::SUCCESS) {
    state.SkipWithError("the benchmark document does not parse");
    return;
  }
  for (auto _ : state) {
    auto result = parser.parse(body.data(), body.size());
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ParseOnly)->Arg(10000);

// What a refresh costs the main loop: the publication job alone (swap in the list, retitle, rebuild the tray
// menu). Waiting, decoding, filtering and ordering happen before it, off the main thread, and are not timed.
void BM_RefreshMainLoopJob(benchmark::State& state) {
  const std::string& body = document(static_cast<std::size_t>(state.range(0)));
  fake::FakePlatform platform;
  AppDelegate controller(resolveServiceAddress("http://127.0.0.1:8731/"), std::nullopt, platform.ports());
  controller.applicationDidFinishLaunching();
  platform.desktop.web->cookies = {{"session", "s", "127.0.0.1", false}};
  for (auto _ : state) {
    state.PauseTiming();
    platform.http.sent.clear();
    controller.refreshAfterInFlight();
    platform.http.respond(0, HttpResponse{200, body});
    platform.worker.runJobs();
    state.ResumeTiming();
    platform.mainQueue.runPending();
  }
  if (!controller.publishedTasks() || controller.publishedTasks()->tasks.empty())
    state.SkipWithError("nothing was published");
}
BENCHMARK(BM_RefreshMainLoopJob)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Rebuilding the tray menu's contents from a long list (only the first 25 tasks get entries).
void BM_StatusMenuBuild(benchmark::State& state) {
  std::optional<TaskFeed> feed = taskFeedFromResponse(200, document(10000));
  const auto count = static_cast<std::size_t>(state.range(0));
  if (!feed || feed->tasks.size() < count) {
    state.SkipWithError("the benchmark document has too few due tasks");
    return;
  }
  feed->tasks.resize(count);
  const std::optional<std::string> today = feed->today;
  for (auto _ : state) {
    auto menu = buildStatusMenu(feed->tasks, today, false, "Alt+Space");
    benchmark::DoNotOptimize(menu);
  }
  state.counters["tasks"] = static_cast<double>(feed->tasks.size());
}
BENCHMARK(BM_StatusMenuBuild)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tidewick
