// A controller on a fake platform of its own, with helpers to launch it and to find things in the log. A test gets
// one as its fixture; a table whose rows each need a fresh start makes one per row.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "fake/fake_platform.h"

namespace tidewick {

inline constexpr const char* kHome = "http://127.0.0.1:8731/";

class ControllerOnFakePlatform {
 public:
  void makeController(std::optional<std::string> snapshotFile = std::nullopt, std::string home = kHome) {
    controller = std::make_unique<AppDelegate>(resolveServiceAddress(home), std::move(snapshotFile), platform.ports());
  }
  void launch(std::optional<std::string> snapshotFile = std::nullopt) {
    if (!controller) makeController(std::move(snapshotFile));
    controller->applicationDidFinishLaunching();
    // As the first page's load ending does.
    controller->startBackgroundWork();
    platform.log.clear();
  }

  fake::FakeWebView& web() { return *platform.desktop.web; }
  fake::FakeWindow& window() { return *platform.desktop.window; }
  fake::FakeStatusItem& status() { return *platform.desktop.status; }

  std::size_t countInLog(const std::string& entry) const {
    return static_cast<std::size_t>(std::count(platform.log.begin(), platform.log.end(), entry));
  }
  std::size_t countPrefixInLog(const std::string& prefix) const {
    return static_cast<std::size_t>(std::count_if(platform.log.begin(), platform.log.end(),
                                                  [&](const std::string& e) { return e.starts_with(prefix); }));
  }
  /// The ids of the published tasks, in display order; none before the first list.
  std::vector<std::string> taskIds() const {
    std::vector<std::string> ids;
    if (const std::optional<TaskFeed>& published = controller->publishedTasks()) {
      for (const Task& task : published->tasks) ids.push_back(task.id);
    }
    return ids;
  }
  /// The service's date of today that came with the published list.
  std::optional<std::string> publishedToday() const {
    const std::optional<TaskFeed>& published = controller->publishedTasks();
    return published ? std::optional<std::string>(published->today) : std::nullopt;
  }

  // Declared first, so that it outlives the controller that holds references to it.
  fake::FakePlatform platform;
  std::unique_ptr<AppDelegate> controller;
};

class ControllerTest : public ::testing::Test, public ControllerOnFakePlatform {};

/// A launched controller with a signed-in session, for the task refresh and the tray actions.
inline constexpr const char* kTwoDueOneFuture = R"({"today":"2026-12-16","tasks":[
  {"id":"a","title":"Later","date":"2026-12-20"},
  {"id":"b","title":"Plain","date":"2026-12-16"},
  {"id":"c","title":"Urgent","date":"2026-12-15","priority":"must"}]})";

class SignedInController : public ControllerOnFakePlatform {
 public:
  SignedInController() {
    launch();
    platform.http.sent.clear();
    web().cookies = {{"session", "s1", "127.0.0.1", false}, {"other", "x", "example.com", false}};
  }
  // Starts a refresh, answers its request and lets the worker and then the main loop do their parts.
  void refreshWith(HttpResponse response) {
    const std::size_t index = platform.http.sent.size();
    controller->refreshAfterInFlight();
    ASSERT_EQ(platform.http.sent.size(), index + 1);
    platform.http.respond(index, std::move(response));
    platform.worker.runJobs();
    platform.mainQueue.runPending();
  }
};

class TaskFeedControllerTest : public ::testing::Test, public SignedInController {};

/// The title of a menu's "Open Tidewick" entry, "(none)" where it has none.
inline std::string openEntryTitle(const std::vector<MenuEntry>& menu) {
  for (const MenuEntry& entry : menu) {
    if (entry.action == MenuAction::Show) return entry.title;
  }
  return "(none)";
}

}  // namespace tidewick
