// A controller on the fake platform, with helpers to launch it and to find things in the log.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fake/fake_platform.h"
#include "app/app_delegate.h"

namespace tidewick {

class ControllerTest : public ::testing::Test {
 protected:
  static constexpr const char* kHome = "http://127.0.0.1:8731/";

  void makeController(std::vector<std::string> arguments = {"tidewick"}, std::string home = kHome) {
    controller = std::make_unique<AppDelegate>(resolveServiceAddress(home), std::move(arguments), platform.ports());
  }
  void launch(std::vector<std::string> arguments = {"tidewick"}) {
    if (!controller) makeController(std::move(arguments));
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

  fake::FakePlatform platform;
  std::unique_ptr<AppDelegate> controller;
};

/// A launched controller with a signed-in session, for the task refresh and the tray actions.
inline constexpr const char* kTwoDueOneFuture = R"({"today":"2026-12-16","tasks":[
  {"id":"a","title":"Later","date":"2026-12-20"},
  {"id":"b","title":"Plain","date":"2026-12-16"},
  {"id":"c","title":"Urgent","date":"2026-12-15","priority":"must"}]})";

class TaskFeedControllerTest : public ControllerTest {
 protected:
  void SetUp() override {
    launch();
    platform.http.sent.clear();
    web().cookies = {{"session", "s1", "127.0.0.1", false}, {"other", "x", "example.com", false}};
  }
  // Starts a refresh, answers its request and lets the worker and then the main loop do their parts.
  void refreshWith(HttpResponse response) {
    const std::size_t index = platform.http.sent.size();
    controller->refreshNow();
    ASSERT_EQ(platform.http.sent.size(), index + 1);
    platform.http.respond(index, std::move(response));
    platform.worker.runJobs();
    platform.mainQueue.runPending();
  }
  std::vector<std::string> taskIds() const {
    std::vector<std::string> ids;
    for (const Task& task : controller->currentTasks()) ids.push_back(task.id);
    return ids;
  }
};

}  // namespace tidewick
