#include "app/base/background_release.h"

#include <system_error>
#include <utility>

namespace orvandel {

BackgroundRelease::~BackgroundRelease() {
  MutexLock lock(mutex_);
  if (thread_.joinable())
    thread_.join();
}

void BackgroundRelease::Release(std::shared_ptr<void> object) {
  MutexLock lock(mutex_);
  if (thread_.joinable())
    thread_.join();
  try {
    thread_ = threads_.Start([object = std::move(object)]() mutable { object.reset(); });
  } catch (const std::system_error&) {
    // No thread to be had: the object is freed here, when `object` goes.
  }
}

}  // namespace orvandel
