#include "app/base/background_release.h"

#include <system_error>
#include <utility>

#include "app/base/thread_pool.h"

namespace orvandel {

BackgroundRelease::~BackgroundRelease() {
  MutexLock lock(mutex_);
  if (run_)
    run_->Wait();
}

void BackgroundRelease::Release(std::shared_ptr<void> object) {
  MutexLock lock(mutex_);
  if (run_)
    run_->Wait();
  try {
    run_ = ThreadPool::Shared().Start([object = std::move(object)]() mutable { object.reset(); });
  } catch (const std::system_error&) {
    // No thread to be had: the object is freed here, when `object` goes.
  }
}

}  // namespace orvandel
