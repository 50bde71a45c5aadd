// The worker: one thread, jobs in order, nothing after shutdown.
#include "desktop/glib_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace tidewick {
namespace {

TEST(GLibWorkerTest, RunsJobsInOrderOnOneOtherThread) {
  desktop::GLibWorker worker;
  std::mutex mutex;
  std::vector<int> order;
  std::set<std::thread::id> threads;
  std::promise<void> last;
  for (int i = 0; i < 200; ++i) {
    worker.run([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
      threads.insert(std::this_thread::get_id());
      if (i == 199) last.set_value();
    });
  }
  ASSERT_EQ(last.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  std::lock_guard lock(mutex);
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
}

TEST(GLibWorkerTest, ShutdownWaitsForTheRunningJobAndDropsTheRest) {
  desktop::GLibWorker worker;
  std::promise<void> started;
  std::promise<void> release;
  std::atomic<bool> firstFinished = false;
  std::atomic<int> laterJobs = 0;
  worker.run([&] {
    started.set_value();
    release.get_future().wait();
    firstFinished = true;
  });
  worker.run([&] { ++laterJobs; });
  ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    release.set_value();
  });
  worker.shutdown();
  EXPECT_TRUE(firstFinished) << "shutdown returned while a job was still running";
  worker.run([&] { ++laterJobs; });
  releaser.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(laterJobs, 0) << "a job ran after shutdown";
}

TEST(GLibWorkerTest, AJobThatThrowsLeavesTheWorkerRunning) {
  desktop::GLibWorker worker;
  std::promise<void> after;
  worker.run([] { throw std::bad_alloc(); });
  worker.run([&] { after.set_value(); });
  EXPECT_EQ(after.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

}  // namespace
}  // namespace tidewick
