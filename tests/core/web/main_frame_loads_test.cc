/*
 * Feeds scripted sequences of load events to a MainFrameLoads and compares the whole log of its
 * decisions with an expected list. The run helper turns the steps into calls on one fresh object
 * and writes down the answers, while a recording judge writes down the addresses it is asked
 * about. The log therefore also shows when a decision was made without asking. The order of steps
 * matters, because a redirect or a finish is decided by the requests, commits and failures that
 * came before it.
 */
#include "web/main_frame_loads.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tidewick {
namespace {

constexpr const char* kHome = "https://app.tidewick.app/";
constexpr const char* kOther = "https://other.example/";
constexpr const char* kBounce = "https://other.example/back-to-app";

// One event of the view, in the order the view reports them.
struct Step {
  enum Kind { Request, RedirectAction, Start, Redirected, Commit, Finish, Fail } kind;
  // Read for Request, Redirected and Fail only; the two fields below it are read for Fail only.
  // The defaults let the helpers name just what their event carries.
  std::optional<std::string> url = std::nullopt;
  LoadFailureCause failure = LoadFailureCause::Other;
  bool beforeResponse = false;
};

Step request(const char* url) { return {Step::Request, url}; }
Step redirectAction() { return {Step::RedirectAction}; }
Step start() { return {Step::Start}; }
Step redirected(const char* url) { return {Step::Redirected, url}; }
Step commit() { return {Step::Commit}; }
Step finish() { return {Step::Finish}; }
Step failBeforeResponse(const char* url, LoadFailureCause cause = LoadFailureCause::Other) {
  return {Step::Fail, url, cause, true};
}
Step failAfterResponse(const char* url, LoadFailureCause cause = LoadFailureCause::Other) {
  return {Step::Fail, url, cause, false};
}

// Feeds the steps and writes down every decision: what was judged and with what answer, whether a redirect is
// followed, whether a failure shows the error page and whether a finished load counts.
std::vector<std::string> run(const std::vector<Step>& steps) {
  std::vector<std::string> said;
  // Writes into the log by reference, so the log has to be declared before the judge and outlive
  // it. The answer comes from a plain prefix test, which keeps these rows independent of the real
  // navigation rules.
  const MainFrameJudge judge = [&said](const std::optional<std::string>& url) {
    // The address is tested for presence first because it is optional. The prefix ends in a slash,
    // so a longer host that merely begins with the same letters would not match.
    const bool service = url && url->starts_with(kHome);
    said.push_back("judge " + url.value_or("(none)") + (service ? ": allowed" : ": refused"));
    return service;
  };
  MainFrameLoads loads;
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::Request: loads.navigationRequested(step.url); break;
      case Step::RedirectAction:
        // The judge runs while the argument is being worked out, before push_back adds the
        // outcome. A "judge ..." entry thus stands ahead of the "redirect ..." entry it led to,
        // and the expected lists rely on that order.
        said.push_back(loads.redirectAllowed(judge) ? "redirect followed" : "redirect stopped");
        break;
      case Step::Start: loads.started(); break;
      case Step::Redirected: loads.redirected(step.url); break;
      case Step::Commit: loads.committed(); break;
      case Step::Finish: said.push_back(loads.finished() ? "finished: counts" : "finished: ignored"); break;
      // As the rows have it, a cancel keeps the page and asks nobody. Other failures before a
      // response are judged by their address: allowed shows the error page, refused keeps the
      // page, and no address shows the error page unasked. An unsupported scheme keeps the page
      // either way, but is still judged when it has an address. After a response, a failure other
      // than a cancel shows the error page without a judgement.
      case Step::Fail:
        said.push_back(loads.failed(LoadFailure{step.failure, step.beforeResponse, step.url}, judge) ? "error page"
                                                                                                     : "page kept");
        break;
    }
  }
  return said;
}

TEST(MainFrameLoadsTest, DecidesAlongEachSequenceOfEvents) {
  using Said = std::vector<std::string>;
  struct Row {
    const char* name;
    std::vector<Step> steps;
    Said expected;
  };
  const std::string judgeHome = std::string("judge ") + kHome + ": allowed";
  // A redirect is judged by the address that answered with it, not by its target. In the redirect
  // back to the service, the first redirectAction is judged by kHome and followed;
  // redirected(kBounce) then makes kBounce the waiting address, so the second is refused. After an
  // error page, a start, commit and finish with no request before them are the error page's own
  // load and do not count; the next request makes loads count again.
  const Row rows[] = {
      {"plain load", {request(kHome), start(), commit(), finish()}, {"finished: counts"}},
      {"redirect to another host: the service answered, so it is followed; the other site's page is refused at "
       "its response (a cancel)",
       {request(kHome), start(), redirectAction(), redirected(kOther),
        failAfterResponse(kOther, LoadFailureCause::Cancelled), finish()},
       {judgeHome, "redirect followed", "page kept", "finished: ignored"}},
      {"redirect back to the service: judged by the other site that answered with it",
       {request(kHome), start(), redirectAction(), redirected(kBounce), redirectAction(),
        failBeforeResponse(kBounce, LoadFailureCause::Cancelled), finish()},
       {judgeHome, "redirect followed", std::string("judge ") + kBounce + ": refused", "redirect stopped", "page kept",
        "finished: ignored"}},
      {"redirect after the load was answered: nothing waits, nothing is judged",
       {request(kHome), start(), commit(), redirectAction(), finish()},
       {"redirect followed", "finished: counts"}},
      {"another site fails before a response: judged (to the browser), the page stays",
       {request(kOther), start(), failBeforeResponse(kOther), finish()},
       {std::string("judge ") + kOther + ": refused", "page kept", "finished: ignored"}},
      {"the service fails before a response: its error page shows, and neither load counts",
       {request(kHome), start(), failBeforeResponse(kHome), finish(), start(), commit(), finish()},
       {judgeHome, "error page", "finished: ignored", "finished: ignored"}},
      {"failure with no address before a response: the error page",
       {request(kHome), start(), {Step::Fail, std::nullopt, LoadFailureCause::Other, true}, finish()},
       {"error page", "finished: ignored"}},
      {"policy cancel: nothing judged, the page stays, the next load counts",
       {request(kHome), start(), failBeforeResponse(kHome, LoadFailureCause::Cancelled), finish(), request(kHome),
        start(), commit(), finish()},
       {"page kept", "finished: ignored", "finished: counts"}},
      {"a scheme the view cannot load: judged (a mail link to the mail program), the page stays",
       {request("mailto:a@example.com"), start(),
        failBeforeResponse("mailto:a@example.com", LoadFailureCause::UnsupportedScheme), finish(), request(kHome),
        start(), commit(), finish()},
       {"judge mailto:a@example.com: refused", "page kept", "finished: ignored", "finished: counts"}},
      {"a scheme the view cannot load, with no address: nothing judged, the page stays",
       {start(), {Step::Fail, std::nullopt, LoadFailureCause::UnsupportedScheme, true}, finish()},
       {"page kept", "finished: ignored"}},
      {"error page after a response: not judged, its load ignored, the reload counts",
       {request(kHome), start(), commit(), failAfterResponse(kHome), finish(), start(), commit(), finish(),
        request(kHome), start(), commit(), finish()},
       {"error page", "finished: ignored", "finished: ignored", "finished: counts"}},
      {"load after a crash: the crashed load leaves nothing behind",
       {request(kHome), start(), request(kHome), start(), redirectAction(), commit(), finish()},
       {judgeHome, "redirect followed", "finished: counts"}},
      {"a redirect is judged by the latest load's address, not an earlier request's",
       {request(kOther), request(kHome), start(), redirectAction(), commit(), finish()},
       {judgeHome, "redirect followed", "finished: counts"}},
  };
  for (const auto& [name, steps, expected] : rows) {
    // Vectors compare by length and order, so an extra, missing or misplaced judgement fails the
    // row even when the final outcome is right.
    EXPECT_EQ(run(steps), expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
