#include "app/base/thread_starter.h"

#include <utility>

namespace orvandel {

namespace {

class SystemThreadStarter final : public ThreadStarter {
 public:
  std::thread Start(std::function<void()> body) override { return std::thread(std::move(body)); }
};

}  // namespace

ThreadStarter& SystemThreads() {
  // Never destroyed: a thread may still be started while the process exits.
  static SystemThreadStarter* const system = new SystemThreadStarter;
  return *system;
}

}  // namespace orvandel
