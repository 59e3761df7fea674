// The workers of a command that talks to every server of a list: up to N threads claim the
// servers in list order, one at a time each, and hold one conversation with each over a fresh
// connection. "Stop" ends them promptly: no worker claims another server, and every connection
// in use (or made afterwards) is aborted, so no conversation waits for its time-out.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/base/mutex.h"
#include "app/cli/stop_signal.h"
#include "app/io/line_connection.h"

namespace orvandel::cli {

class ServerPool {
 public:
  // The conversation with server `position`; runs on a worker thread. `connection` is fresh and
  // goes when the job returns.
  using Job = std::function<void(size_t position, LineConnection& connection)>;

  // Starts min(workers, count) threads over positions 0 to count-1. `finished` is called once,
  // on the last worker's thread, when every worker has ended. A thread the system refuses is
  // not started; started() tells how many were, and the ones started take the whole list. Where
  // none was, the list waits for RunHere.
  // REQUIRES: `job` and `finished` may be called from any thread until Join() has returned.
  ServerPool(size_t count, int32_t workers, Job job, std::function<void()> finished);
  // Stops and joins.
  ~ServerPool();
  ServerPool(const ServerPool&) = delete;
  ServerPool& operator=(const ServerPool&) = delete;

  // "Stop". Any thread.
  void Stop();
  bool stopped() const { return stopped_.load(); }
  // Whether every worker has ended.
  bool finished() const { return ended_.load() == started_; }
  // The worker threads running. Fixed after the constructor.
  size_t started() const { return threads_.size(); }
  // Whether the system refused every thread the pool asked for.
  bool refused_every_thread() const { return !slots_.empty() && threads_.empty(); }
  // Holds the conversations on the calling thread, one at a time, calling `between` before each
  // claim (it may Stop the pool), for a pool whose threads were all refused.
  // REQUIRES: refused_every_thread().
  void RunHere(const std::function<void()>& between);
  // Waits for every worker.
  void Join();

 private:
  // The connection a worker is using, so that Stop can abort it.
  struct Slot {
    Mutex mutex;                                          // guards current
    LineConnection* current GUARDED_BY(mutex) = nullptr;  // while a conversation runs
  };

  void Work(Slot& slot);
  void Converse(Slot& slot, size_t position);

  const size_t count_;                        // servers in the list
  const Job job_;                             // one conversation
  const std::function<void()> finished_;      // told when the last worker ends
  std::atomic<size_t> next_{0};               // the next position to claim
  std::atomic<bool> stopped_{false};          // Stop() was called
  std::atomic<size_t> ended_{0};              // workers that have ended
  size_t started_ = 0;                        // workers asked for; fixed after the constructor
  std::vector<std::unique_ptr<Slot>> slots_;  // one per worker
  std::vector<std::thread> threads_;          // the workers; joined by Join()
};

// Waits on `stop` until every worker of `pool` has ended, calling `tick` after each wake (at
// least every 100 ms, to redraw a bar). At the first Ctrl-C it sets `stopping`, which the jobs
// look at, and stops the pool; then joins it. Where the system refused every thread, the
// conversations are held here instead, one at a time, with a tick and a look at Ctrl-C between
// two: the work is still done, only without a prompt answer to Ctrl-C. Main thread only.
void AwaitPool(ServerPool& pool, StopSignal& stop, std::atomic<bool>& stopping,
               const std::function<void()>& tick);

}  // namespace orvandel::cli
