// The main queue on GLib's main loop.
#pragma once

#include "app/ports.h"

namespace tidewick::desktop {

class GLibMainQueue : public MainQueue {
 public:
  void post(std::function<void()> job) override;
  void postAfter(unsigned milliseconds, std::function<void()> job) override;
  std::unique_ptr<Registration> repeatEvery(unsigned seconds, std::function<void()> tick) override;
  std::uint64_t bootMilliseconds() override;
};

}  // namespace tidewick::desktop
