#include "app/cli/abortable_work.h"

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

namespace orvandel::cli {

void RunAbortable(StopSignal& stop, const std::function<void()>& work,
                  const std::function<void()>& abort, ThreadStarter& threads) {
  std::atomic<bool> done{false};
  std::thread worker;
  try {
    worker = threads.Start([&] {
      work();
      done.store(true);
      stop.Wake();
    });
  } catch (const std::system_error&) {
    work();
    return;
  }
  bool aborted = false;
  while (!done.load()) {
    if (stop.requested() && !aborted) {
      abort();
      aborted = true;
    }
    stop.Wait(std::chrono::milliseconds(200));
  }
  worker.join();
}

}  // namespace orvandel::cli
