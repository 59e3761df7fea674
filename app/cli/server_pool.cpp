#include "app/cli/server_pool.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "app/base/thread_start.h"

namespace orvandel::cli {

ServerPool::ServerPool(size_t count, int32_t workers, Job job, std::function<void()> finished)
    : count_(count), job_(std::move(job)), finished_(std::move(finished)) {
  const size_t wanted = workers <= 0 ? 0 : std::min(count, static_cast<size_t>(workers));
  slots_.reserve(wanted);
  for (size_t k = 0; k < wanted; ++k)
    slots_.push_back(std::make_unique<Slot>());
  // Every slot exists before the first thread runs; the count of started threads is fixed
  // before any of them can end, so the last to end knows it is the last.
  std::vector<std::thread> threads;
  started_ = wanted;
  for (size_t k = 0; k < wanted; ++k) {
    try {
      threads.push_back(StartThread([this, slot = slots_[k].get()] { Work(*slot); }));
    } catch (const std::system_error&) {
      break;
    }
  }
  if (threads.size() < wanted) {
    // Refused a thread: the ones running take the whole list; the count they end against is
    // lowered by those never started, each lowering counted as an end.
    const size_t missing = wanted - threads.size();
    if (ended_.fetch_add(missing) + missing == started_ && finished_)
      finished_();
  }
  threads_ = std::move(threads);
}

ServerPool::~ServerPool() {
  Stop();
  Join();
}

void ServerPool::Stop() {
  stopped_.store(true);
  for (const auto& slot : slots_) {
    MutexLock lock(slot->mutex);
    if (slot->current != nullptr)
      slot->current->Abort();
  }
}

void ServerPool::Join() {
  for (std::thread& thread : threads_) {
    if (thread.joinable())
      thread.join();
  }
}

void ServerPool::RunHere(const std::function<void()>& between) {
  // The constructor counted every worker as ended already; this loop's end counts nowhere.
  Slot& slot = *slots_.front();
  for (;;) {
    between();
    if (stopped_.load())
      break;
    const size_t position = next_.fetch_add(1);
    if (position >= count_)
      break;
    Converse(slot, position);
  }
}

void ServerPool::Work(Slot& slot) {
  while (!stopped_.load()) {
    const size_t position = next_.fetch_add(1);
    if (position >= count_)
      break;
    Converse(slot, position);
  }
  if (ended_.fetch_add(1) + 1 == started_ && finished_)
    finished_();
}

void ServerPool::Converse(Slot& slot, size_t position) {
  LineConnection connection;
  {
    MutexLock lock(slot.mutex);
    slot.current = &connection;
    // A Stop that came before the slot held this connection could not abort it.
    if (stopped_.load())
      connection.Abort();
  }
  job_(position, connection);
  MutexLock lock(slot.mutex);
  slot.current = nullptr;
}

void AwaitPool(ServerPool& pool, StopSignal& stop, std::atomic<bool>& stopping,
               const std::function<void()>& tick) {
  const auto look = [&] {
    if (stop.requested() && !stopping.load()) {
      stopping.store(true);
      pool.Stop();
    }
    tick();
  };
  if (pool.refused_every_thread()) {
    pool.RunHere(look);
    return;
  }
  while (!pool.finished()) {
    look();
    stop.Wait(std::chrono::milliseconds(100));
  }
  pool.Join();
}

}  // namespace orvandel::cli
