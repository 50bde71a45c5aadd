/*
 * Plays sequences of load outcomes, sleeps, wakes and network reports against a NetworkRecovery
 * and checks what it asks for at each desktop event. Load outcomes give no answer of their own;
 * they only change what the next wake or network return asks for. Each row starts with a fresh
 * object, since what it remembers of earlier events is the very thing under test.
 */
#include "web/network_recovery.h"

#include <gtest/gtest.h>

#include <vector>

namespace tidewick {
namespace {

// One thing that happens, in order: a load's outcome or a desktop event (whose answer is checked).
struct Step {
  enum Kind { Failed, Finished, Sleep, Wake, NetworkUp, NetworkDown } kind;
  LoadFailureKind failure = LoadFailureKind::Other;
  // Read only for Wake and NetworkUp. Going to sleep and losing the network are held to kNothing
  // in the loop, so their helpers take no expectation.
  RecoveryAction expected = {};
};

constexpr RecoveryAction kNothing{};
// The first flag asks for a refresh, the second for loading the page again. No row expects a
// reload without a refresh.
constexpr RecoveryAction kRefresh{true, false};
constexpr RecoveryAction kRefreshAndReload{true, true};

Step failed(LoadFailureKind kind) { return {Step::Failed, kind}; }
Step finished() { return {Step::Finished}; }
Step sleep() { return {Step::Sleep}; }
Step wake(RecoveryAction expected) { return {Step::Wake, {}, expected}; }
Step up(RecoveryAction expected) { return {Step::NetworkUp, {}, expected}; }
Step down() { return {Step::NetworkDown}; }

TEST(NetworkRecoveryTest, WakeAndTheNetworksReturnRefreshAndReloadAPageThatFailedOffline) {
  struct Row {
    const char* name;
    std::vector<Step> steps;
  };
  // A reload is asked for once per offline failure. In the row with "once", the first report only
  // sets the network as up, then it goes down and a load fails; the wake answers with refresh and
  // reload and uses up the failure, so the network's return brings a refresh only. A refresh on
  // the network's return needs a change from down to up, so a repeated "up" gives nothing.
  const Row rows[] = {
      {"waking refreshes", {sleep(), wake(kRefresh)}},
      {"waking without having seen the sleep refreshes too", {wake(kRefresh), wake(kRefresh)}},
      {"the first report of the network only says where it stands", {up(kNothing), up(kNothing)}},
      {"a network down at the start, then up", {down(), up(kRefresh)}},
      {"the network returns", {up(kNothing), down(), up(kRefresh), up(kNothing)}},
      {"a page that failed offline is loaded again on waking",
       {failed(LoadFailureKind::Network), sleep(), wake(kRefreshAndReload)}},
      {"and when the network returns", {up(kNothing), failed(LoadFailureKind::Network), down(), up(kRefreshAndReload)}},
      {"once: a wake that brings the network back reloads once",
       {up(kNothing), down(), failed(LoadFailureKind::Network), wake(kRefreshAndReload), up(kRefresh)}},
      {"again after the reload failed offline too",
       {failed(LoadFailureKind::Network), wake(kRefreshAndReload), failed(LoadFailureKind::Network), down(),
        up(kRefreshAndReload)}},
      {"not after a later load finished", {failed(LoadFailureKind::Network), finished(), wake(kRefresh)}},
      {"not for another failure: it would fail the same way", {failed(LoadFailureKind::Other), wake(kRefresh)}},
      {"not when another failure's error page replaced the offline one",
       {failed(LoadFailureKind::Network), failed(LoadFailureKind::Other), wake(kRefresh)}},
      {"a cancelled load leaves the offline error page where it was",
       {failed(LoadFailureKind::Network), failed(LoadFailureKind::Cancelled), wake(kRefreshAndReload)}},
      {"going to sleep or the network going does nothing", {failed(LoadFailureKind::Network), sleep(), down()}},
  };
  for (const auto& [name, steps] : rows) {
    NetworkRecovery recovery;
    int index = 0;
    for (const Step& step : steps) {
      // Counted before the step runs, so the number in a failure message starts at 1.
      ++index;
      switch (step.kind) {
        case Step::Failed: recovery.loadFailed(step.failure); break;
        case Step::Finished: recovery.loadFinished(); break;
        case Step::Sleep: EXPECT_EQ(recovery.prepareForSleep(true), kNothing) << name << ", step " << index; break;
        case Step::Wake: EXPECT_EQ(recovery.prepareForSleep(false), step.expected) << name << ", step " << index; break;
        case Step::NetworkUp:
          EXPECT_EQ(recovery.networkAvailable(true), step.expected) << name << ", step " << index;
          break;
        case Step::NetworkDown:
          EXPECT_EQ(recovery.networkAvailable(false), kNothing) << name << ", step " << index;
          break;
      }
    }
  }
}

}  // namespace
}  // namespace tidewick
