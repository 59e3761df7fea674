#include "app/history/history_jobs.h"

#include <system_error>
#include <utility>

namespace orvandel {

HistoryJobs::~HistoryJobs() {
  WaitIdle();
  MutexLock lock(mutex_);
  if (thread_.joinable())
    thread_.join();  // it has run its last job and only returns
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
  // The thread of earlier jobs has seen none left and only returns.
  if (thread_.joinable())
    thread_.join();
  try {
    thread_ = threads_.Start([this] { Drain(); });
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
