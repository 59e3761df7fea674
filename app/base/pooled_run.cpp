#include "app/base/pooled_run.h"

#include "app/base/thread_name.h"
#include "app/base/thread_release.h"

namespace orvandel {

void PooledRun::Wait() {
  MutexLock lock(mutex_);
  while (!returned_)
    returned_condition_.Wait(mutex_);
}

void PooledRun::Run() {
  body_();
  // The captures go before anyone is told: a joined worker's body holds nothing of it.
  body_ = nullptr;
  RunThreadReleaseHooks();
  NameCurrentThread(kParkedThreadName);
  {
    MutexLock lock(mutex_);
    returned_ = true;
    finished_.store(true, std::memory_order_release);
  }
  returned_condition_.NotifyAll();
}

}  // namespace orvandel
