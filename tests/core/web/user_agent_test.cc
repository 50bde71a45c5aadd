#include "web/user_agent.h"

#include <gtest/gtest.h>

namespace tidewick {
namespace {

// The service recognises its desktop clients by the text at the end of the user agent, so the whole result is
// written out: the engine's agent as it is, one space, the application's token.
TEST(UserAgentTest, TheEnginesAgentThenTheApplicationsToken) {
  struct Row {
    const char* name;
    const char* engine;
    const char* expected;
  };
  const Row rows[] = {
      {"WebKitGTK's agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)",
       "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) "
       "Version/18.0 Safari/605.1.15 TidewickMac/1.0"},
      {"an engine with a version of its own",
       "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.0 Safari/605.1.15",
       "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.0 Safari/605.1.15 "
       "Version/18.0 Safari/605.1.15 TidewickMac/1.0"},
  };
  for (const auto& [name, engine, expected] : rows) EXPECT_EQ(userAgentWith(engine), expected) << name;
}

}  // namespace
}  // namespace tidewick
