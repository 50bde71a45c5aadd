// When task refreshes start: one in flight at a time, at most one queued after it, and wakes and network returns
// spaced so that a storm of them costs two requests.
#pragma once

#include <cstdint>
#include <optional>

namespace tidewick {

/// Milliseconds on a clock that goes on while the machine sleeps, so that a night's sleep counts as time passed.
using BootMilliseconds = std::uint64_t;

/// How far apart refreshes for wakes and network returns start: 10 s after the last one that answered a wake or
/// a return ended. Waking brings the network back within seconds, and a network that flaps or a bus that sends a
/// thousand wakes would otherwise make a request for each.
inline constexpr BootMilliseconds kCatchUpSpacingMilliseconds = 10000;

/// Why a refresh is asked for, which decides what the ask does while another one is in flight.
enum class RefreshAsk {
  /// The periodic tick and the first refresh after launch: an answer already on its way is as fresh, so the ask
  /// joins a refresh in flight.
  Join,
  /// Something has just changed (the user asked, a page loaded, a task was marked done): the answer must come from
  /// a request that leaves after this moment, so the ask queues one refresh after the one in flight. Any number of
  /// such asks during one refresh queue one.
  AfterChange,
  /// The machine woke or the network came back: joins a refresh in flight. Asked less than
  /// kCatchUpSpacingMilliseconds after the end of the last refresh that answered a wake or a return, it is answered
  /// by one refresh at the end of that spacing (or by any refresh that starts before then), however often it is
  /// asked meanwhile.
  CatchUp,
};

/// What the owner does after telling the schedule an event.
struct RefreshStep {
  /// Start a refresh now, and report its end with ended().
  bool start = false;
  /// Call due() at this time: a wake or a return waits for its spacing. Nothing when no call is needed.
  std::optional<BootMilliseconds> dueAt;

  bool operator==(const RefreshStep&) const = default;
};

/// The refresh's timing as one value, fed by events. A refresh is in flight from its start (the cookie query)
/// until its request completes, or until it ends without one.
class RefreshSchedule {
 public:
  /// A refresh is asked for at `now`.
  RefreshStep ask(RefreshAsk why, BootMilliseconds now);
  /// The refresh in flight has ended, with or without a request.
  RefreshStep ended(BootMilliseconds now);
  /// A time an earlier step named in dueAt has come (or one asked for earlier, which is then nothing).
  RefreshStep due(BootMilliseconds now);

  bool inFlight() const { return flying; }

 private:
  RefreshStep start(bool answersCatchUp);

  bool flying = false;
  /// The refresh in flight answers a wake or a return: its end starts the spacing.
  bool flyingAnswersCatchUp = false;
  /// A refresh asked after a change follows the one in flight.
  bool queuedAfterThisOne = false;
  /// When the last refresh that answered a wake or a return ended.
  std::optional<BootMilliseconds> lastCatchUpEnd;
  /// A wake or a return waits for its spacing until then.
  std::optional<BootMilliseconds> catchUpWaitsUntil;
};

}  // namespace tidewick
