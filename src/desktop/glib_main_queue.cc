#include "desktop/glib_main_queue.h"

#include <glib.h>
#include <time.h>

namespace tidewick::desktop {
namespace {

using Job = std::function<void()>;

// A job that throws (out of memory while publishing a long list) must not unwind through GLib's C frames; whatever
// it left half done, the next refresh publishes again.
void runJob(gpointer data) {
  try {
    (*static_cast<Job*>(data))();
  } catch (...) {
    g_warning("tidewick: a main-loop job failed");
  }
}

gboolean runOnce(gpointer data) {
  runJob(data);
  return G_SOURCE_REMOVE;
}

gboolean runRepeatedly(gpointer data) {
  runJob(data);
  return G_SOURCE_CONTINUE;
}

void deleteJob(gpointer data) { delete static_cast<Job*>(data); }

// A repeating timer that stops when it is let go.
class SourceRegistration : public Registration {
 public:
  explicit SourceRegistration(guint source) : source(source) {}
  ~SourceRegistration() override { g_source_remove(source); }

 private:
  guint source;
};

}  // namespace

void GLibMainQueue::post(std::function<void()> job) {
  // An idle source queues behind work already waiting, and g_idle_add may be called from any thread.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, runOnce, new Job(std::move(job)), deleteJob);
}

void GLibMainQueue::postAfter(unsigned milliseconds, std::function<void()> job) {
  g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, runOnce, new Job(std::move(job)), deleteJob);
}

std::unique_ptr<Registration> GLibMainQueue::repeatEvery(unsigned seconds, std::function<void()> tick) {
  return std::make_unique<SourceRegistration>(
      g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, seconds, runRepeatedly, new Job(std::move(tick)), deleteJob));
}

std::uint64_t GLibMainQueue::bootMilliseconds() {
  // CLOCK_BOOTTIME goes on in suspend, where GLib's monotonic clock stops.
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace tidewick::desktop
