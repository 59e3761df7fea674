#include "app/history/history_jobs.h"

#include <system_error>
#include <utility>

#include "app/base/thread_pool.h"

namespace orvandel {

HistoryJobs::~HistoryJobs() {
  WaitIdle();
  std::shared_ptr<PooledRun> run;
  {
    MutexLock lock(mutex_);
    run = std::move(run_);
  }
  // Drain's captures (this) are gone once its run has finished.
  if (run)
    run->Wait();
}

HistoryJobs& HistoryJobs::Shared() {
  static HistoryJobs jobs;
  return jobs;
}

bool HistoryJobs::Post(std::function<void()> job) {
  MutexLock lock(mutex_);
  jobs_.push_back(std::move(job));
  if (draining_)
    return true;
  try {
    run_ = ThreadPool::Shared().Start([this] { Drain(); });
  } catch (const std::system_error&) {
    jobs_.pop_back();
    return false;
  }
  draining_ = true;
  return true;
}

void HistoryJobs::WaitIdle() {
  MutexLock lock(mutex_);
  while (draining_)
    idle_.Wait(mutex_);
}

void HistoryJobs::Drain() {
  for (;;) {
    std::function<void()> job;
    {
      MutexLock lock(mutex_);
      if (jobs_.empty()) {
        draining_ = false;
        idle_.NotifyAll();
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace orvandel
