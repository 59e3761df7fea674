#include "app/base/thread_release.h"

#include <array>
#include <atomic>
#include <cstdlib>

namespace orvandel {

namespace {

using Hook = void (*)();

// Filled from the front, never emptied. Atomics without a destructor, so that a pool thread
// ending a body while the process exits still finds them.
std::array<std::atomic<Hook>, kMostThreadReleaseHooks> hooks{};

}  // namespace

void AddThreadReleaseHook(Hook hook) {
  for (std::atomic<Hook>& slot : hooks) {
    Hook expected = nullptr;
    if (slot.compare_exchange_strong(expected, hook) || expected == hook)
      return;
  }
  std::abort();  // more libraries keep state per thread than this program was built for
}

void RunThreadReleaseHooks() {
  for (const std::atomic<Hook>& slot : hooks) {
    const Hook hook = slot.load();
    if (hook == nullptr)
      return;
    hook();
  }
}

}  // namespace orvandel
