#include "tasks/refresh_schedule.h"

#include <utility>

namespace tidewick {

RefreshStep RefreshSchedule::ask(RefreshAsk why, BootMilliseconds now) {
  if (flying) {
    if (why == RefreshAsk::AfterChange) queuedAfterThisOne = true;
    if (why == RefreshAsk::CatchUp) flyingAnswersCatchUp = true;
    return {};
  }
  if (why != RefreshAsk::CatchUp) return start(false);
  if (lastCatchUpEnd && now < *lastCatchUpEnd + kCatchUpSpacingMilliseconds) {
    if (catchUpWaitsUntil) return {};  // already waiting: this ask joins it
    catchUpWaitsUntil = *lastCatchUpEnd + kCatchUpSpacingMilliseconds;
    return {false, catchUpWaitsUntil};
  }
  return start(true);
}

RefreshStep RefreshSchedule::ended(BootMilliseconds now) {
  if (!flying) return {};
  flying = false;
  if (std::exchange(flyingAnswersCatchUp, false)) lastCatchUpEnd = now;
  if (std::exchange(queuedAfterThisOne, false)) return start(false);
  return {};
}

RefreshStep RefreshSchedule::due(BootMilliseconds now) {
  if (!catchUpWaitsUntil || flying) return {};
  // A timer that fired early (or one of an earlier wait) is asked to come back at the right time.
  if (now < *catchUpWaitsUntil) return {false, catchUpWaitsUntil};
  return start(true);
}

RefreshStep RefreshSchedule::start(bool answersCatchUp) {
  flying = true;
  // A refresh that starts while a wake or a return waits leaves after it, so it answers it.
  flyingAnswersCatchUp = answersCatchUp || catchUpWaitsUntil.has_value();
  catchUpWaitsUntil.reset();
  return {true, std::nullopt};
}

}  // namespace tidewick
