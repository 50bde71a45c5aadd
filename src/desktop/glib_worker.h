// The worker port on one GLib thread pool of a single, permanent thread.
#pragma once

#include <glib.h>

#include "app/ports.h"

namespace tidewick::desktop {

class GLibWorker : public Worker {
 public:
  GLibWorker();
  ~GLibWorker() override;
  void run(std::function<void()> job) override;
  /// Drops the jobs not yet started and waits for the one running; nothing runs on the worker afterwards.
  void shutdown();

 private:
  GThreadPool* pool;
};

}  // namespace tidewick::desktop
