#include "app/base/worker.h"

#include <algorithm>
#include <utility>

namespace orvandel {

void WorkerThread::Start(ThreadStarter& threads, std::function<void()> body) {
  thread_ = threads.Start([this, body = std::move(body)]() mutable {
    body();
    body = nullptr;  // the captures go before anyone is told: a joined worker holds nothing of it
    finished_.store(true, std::memory_order_release);
  });
}

void WorkerThread::Join() {
  if (thread_.joinable())
    thread_.join();
}

void WorkerSet::Add(std::shared_ptr<Worker> worker) {
  std::vector<std::shared_ptr<Worker>> reaped;  // destroyed (joined) outside the lock
  MutexLock lock(mutex_);
  auto done =
      std::stable_partition(workers_.begin(), workers_.end(),
                            [](const std::shared_ptr<Worker>& w) { return !w->Finished(); });
  reaped.assign(std::make_move_iterator(done), std::make_move_iterator(workers_.end()));
  workers_.erase(done, workers_.end());
  workers_.push_back(std::move(worker));
}

void WorkerSet::QuitAll() {
  std::vector<std::shared_ptr<Worker>> all;
  {
    MutexLock lock(mutex_);
    all.swap(workers_);
  }
  // All are asked before any is joined, so they wind down together.
  for (auto& worker : all)
    worker->RequestQuit();
  all.clear();  // each worker's destructor joins its thread
}

std::string ThreadRefusedMessage(const std::system_error& error) {
  return "Could not start a new thread: " + error.code().message();
}

}  // namespace orvandel
