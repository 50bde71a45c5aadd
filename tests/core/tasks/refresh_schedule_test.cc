/*
 * Drives a refresh schedule with made-up times and checks the step it answers with: start a
 * refresh now, come back at a given time, or do nothing. Asks, ends and due times go in as calls
 * on one object, which remembers the refresh in flight, a change queued behind it and a wake
 * waiting for its spacing. The time is an argument, so no test sleeps. The caller must report the
 * end of a refresh it started, or later asks keep joining or queuing behind it.
 */
#include "tasks/refresh_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace tidewick {
namespace {

// One event at a time on the clock, with the step expected of the schedule in answer.
struct Event {
  enum Kind { Tick, Change, Wake, End, Due } kind;
  BootMilliseconds at;
  RefreshStep expected;
};

// A step has two parts: whether to start a refresh now, and a time at which to call due, or
// nullopt.
constexpr RefreshStep kStart{true, std::nullopt};
constexpr RefreshStep kNothing{};
constexpr RefreshStep waitUntil(BootMilliseconds due) { return {false, due}; }

// The periodic tick (or the first refresh after launch), a change that needs a fresh answer, a wake or a network
// return, the end of the refresh in flight, and a time named in an earlier step.
Event tick(BootMilliseconds at, RefreshStep expected) { return {Event::Tick, at, expected}; }
// A change cannot join the refresh in flight, whose answer may be older than the change. It is
// queued, and the end starts one refresh for however many changes came.
Event change(BootMilliseconds at, RefreshStep expected) { return {Event::Change, at, expected}; }
Event wake(BootMilliseconds at, RefreshStep expected) { return {Event::Wake, at, expected}; }
Event end(BootMilliseconds at, RefreshStep expected) { return {Event::End, at, expected}; }
// A due call may outlive its wait: with nothing waiting it must do nothing, and with a later wait
// it must name that later time again.
Event due(BootMilliseconds at, RefreshStep expected) { return {Event::Due, at, expected}; }

constexpr BootMilliseconds kSpacing = kCatchUpSpacingMilliseconds;

TEST(RefreshScheduleTest, EventSequences) {
  struct Row {
    const char* name;
    std::vector<Event> events;
  };
  // The spacing runs from the end of the last refresh that answered a wake. After wake(0) and
  // end(50), wake(60) is told 50 + kSpacing; more wakes before then get kNothing, as that time has
  // been named already. A refresh for a tick or a change leaves the spacing alone unless a wake
  // joined it or was waiting when it started: the end at 150 of a change's refresh does not move
  // 100 + kSpacing. Reaching the time exactly is enough to start.
  const Row rows[] = {
      // One in flight, at most one after it.
      {"a tick starts a refresh at once", {tick(0, kStart), end(50, kNothing)}},
      {"a tick while one is in flight joins it", {tick(0, kStart), tick(10, kNothing), end(50, kNothing)}},
      {"a change starts a refresh at once", {change(0, kStart), end(50, kNothing)}},
      {"a change while one is in flight queues one after it",
       {tick(0, kStart), change(10, kNothing), end(50, kStart), end(90, kNothing)}},
      {"many changes during one refresh queue one",
       {change(0, kStart), change(1, kNothing), change(2, kNothing), change(3, kNothing), end(50, kStart),
        end(90, kNothing)}},
      {"a tick joins the refresh in flight, not the one queued after it",
       {change(0, kStart), change(1, kNothing), tick(2, kNothing), end(50, kStart), end(90, kNothing)}},
      {"a change during the queued refresh queues one more",
       {change(0, kStart), change(1, kNothing), end(50, kStart), change(60, kNothing), end(90, kStart)}},
      {"after the end, the next ask starts at once", {tick(0, kStart), end(50, kNothing), tick(51, kStart)}},
      {"an end with nothing in flight does nothing", {end(0, kNothing), tick(1, kStart)}},

      // Wakes and network returns.
      {"a single wake refreshes at once", {wake(0, kStart), end(50, kNothing)}},
      {"a wake joins a refresh in flight", {tick(0, kStart), wake(10, kNothing), end(50, kNothing)}},
      {"a wake moments after a tick's or a change's refresh refreshes at once",
       {tick(0, kStart), end(50, kNothing), wake(60, kStart), end(100, kNothing), change(110, kStart),
        end(150, kNothing), wake(160, waitUntil(100 + kSpacing))}},
      {"a storm of wakes: one refresh now, one after the spacing",
       {wake(0, kStart), wake(1, kNothing), wake(2, kNothing), end(50, kNothing), wake(60, waitUntil(50 + kSpacing)),
        wake(500, kNothing), wake(999, kNothing), due(50 + kSpacing, kStart), end(50 + kSpacing + 40, kNothing)}},
      {"a wake the spacing after the last one's end refreshes at once",
       {wake(0, kStart), end(50, kNothing), wake(50 + kSpacing, kStart)}},
      {"a wake that joined a tick's refresh starts the spacing at its end",
       {tick(0, kStart), wake(10, kNothing), end(50, kNothing), wake(60, waitUntil(50 + kSpacing))}},
      {"wakes during a request that takes its whole minute join it",
       {wake(0, kStart), wake(20000, kNothing), wake(59000, kNothing), end(60000, kNothing),
        wake(60001, waitUntil(60000 + kSpacing)), due(60000 + kSpacing, kStart)}},
      {"a wake the next morning refreshes at once: the clock ran through the night",
       {wake(0, kStart), end(50, kNothing), wake(8 * 3600 * 1000, kStart)}},
      {"a refresh that starts while a wake waits answers it",
       {wake(0, kStart), end(50, kNothing), wake(60, waitUntil(50 + kSpacing)), change(100, kStart), end(200, kNothing),
        due(50 + kSpacing, kNothing), wake(300, waitUntil(200 + kSpacing))}},
      {"a tick that starts while a wake waits answers it too",
       {wake(0, kStart), end(50, kNothing), wake(60, waitUntil(50 + kSpacing)), tick(70, kStart), wake(80, kNothing),
        end(90, kNothing), due(50 + kSpacing, kNothing), due(90 + kSpacing, kNothing)}},
      {"a timer that fires early is sent back to the right time",
       {wake(0, kStart), end(50, kNothing), wake(60, waitUntil(50 + kSpacing)),
        due(50 + kSpacing - 1, waitUntil(50 + kSpacing)), due(50 + kSpacing, kStart)}},
      {"the timer of an earlier wait finds the later one",
       {wake(0, kStart), end(50, kNothing), wake(60, waitUntil(50 + kSpacing)), tick(70, kStart), end(80, kNothing),
        wake(90, waitUntil(80 + kSpacing)), due(50 + kSpacing, waitUntil(80 + kSpacing)), due(80 + kSpacing, kStart)}},
      {"a wake while a change is queued: the refresh in flight answers it",
       {change(0, kStart), change(1, kNothing), wake(2, kNothing), end(50, kStart), end(90, kNothing),
        wake(100, waitUntil(50 + kSpacing))}},
      {"a change after a wake starts at once, spacing or not",
       {wake(0, kStart), end(50, kNothing), change(60, kStart), end(90, kNothing)}},
      {"nothing waits once the waiting refresh has ended",
       {wake(0, kStart), end(50, kNothing), wake(60, waitUntil(50 + kSpacing)), due(50 + kSpacing, kStart),
        end(50 + kSpacing + 10, kNothing), due(50 + kSpacing + 20, kNothing)}},
  };
  for (const auto& [name, events] : rows) {
    // A new schedule for each row, so that neither a refresh in flight nor a spacing carries over.
    RefreshSchedule schedule;
    int index = 0;
    for (const Event& event : events) {
      ++index;
      RefreshStep step;
      switch (event.kind) {
        case Event::Tick: step = schedule.ask(RefreshAsk::Join, event.at); break;
        case Event::Change: step = schedule.ask(RefreshAsk::AfterChange, event.at); break;
        case Event::Wake: step = schedule.ask(RefreshAsk::CatchUp, event.at); break;
        case Event::End: step = schedule.ended(event.at); break;
        case Event::Due: step = schedule.due(event.at); break;
      }
      EXPECT_EQ(step.start, event.expected.start) << name << ", event " << index;
      EXPECT_EQ(step.dueAt, event.expected.dueAt) << name << ", event " << index;
      // A refresh started is in flight; an end that starts none leaves nothing in flight.
      if (step.start || event.kind == Event::End) {
        // Joins and waits are left out, since their step does not tell whether a refresh is
        // running.
        EXPECT_EQ(schedule.inFlight(), step.start) << name << ", event " << index;
      }
    }
  }
}

// Whatever the storm, wakes and returns make at most one refresh now and one for each spacing after it, and never
// two in flight at once.
TEST(RefreshScheduleTest, AThousandWakesInASecondMakeTwoRefreshes) {
  RefreshSchedule schedule;
  int started = 0;
  std::vector<BootMilliseconds> dueTimes;
  auto follow = [&](RefreshStep step) {
    if (step.start) ++started;
    if (step.dueAt) dueTimes.push_back(*step.dueAt);
  };
  // The wake at 0 starts a refresh, those up to 29 join it, and it ends at 29. The wake at 30 is
  // told 29 + kSpacing and the later ones get nothing. This needs a spacing above 970 ms: with
  // less, a wake by 999 would start a second refresh inside the loop.
  for (BootMilliseconds at = 0; at < 1000; ++at) {
    follow(schedule.ask(RefreshAsk::CatchUp, at));
    // Ended comes after the ask, so the wake at 29 still joins. The inFlight test keeps later
    // rounds from ending a refresh that is not running.
    if (at % 30 == 29 && schedule.inFlight()) follow(schedule.ended(at));  // a fast service answers in 30 ms
  }
  EXPECT_EQ(started, 1) << "the rest of the second waits for the spacing";
  // An ASSERT, since dueTimes[0] is read next and an empty list must stop the test here.
  ASSERT_EQ(dueTimes, (std::vector<BootMilliseconds>{29 + kSpacing}));
  follow(schedule.due(dueTimes[0]));
  follow(schedule.ended(dueTimes[0] + 30));
  EXPECT_EQ(started, 2);
  EXPECT_EQ(dueTimes.size(), 1u) << "nothing more is waiting";
}

}  // namespace
}  // namespace tidewick
