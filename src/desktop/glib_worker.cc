#include "desktop/glib_worker.h"

namespace tidewick::desktop {
namespace {

using Job = std::function<void()>;

void runJob(gpointer data, gpointer) {
  Job* job = static_cast<Job*>(data);
  try {
    (*job)();
  } catch (...) {
    // A job that fails (out of memory on a huge document) changes nothing; the published state stays.
    g_warning("tidewick: a background job failed");
  }
  delete job;
}

void dropJob(gpointer data) { delete static_cast<Job*>(data); }

}  // namespace

// Exclusive with one thread: the thread is made now, once, so no later job can fail to get one.
GLibWorker::GLibWorker() : pool(g_thread_pool_new_full(runJob, nullptr, dropJob, 1, TRUE, nullptr)) {}

GLibWorker::~GLibWorker() { shutdown(); }

void GLibWorker::run(std::function<void()> job) {
  if (pool == nullptr) return;
  g_thread_pool_push(pool, new Job(std::move(job)), nullptr);
}

void GLibWorker::shutdown() {
  if (pool == nullptr) return;
  g_thread_pool_free(pool, TRUE, TRUE);
  pool = nullptr;
}

}  // namespace tidewick::desktop
