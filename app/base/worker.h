// Worker threads of the main window.
//
// A long task that blocks (a finder's page, the word search over the master list, the article
// finder's connection) is a Worker that runs on a thread of its own, started for it through the
// window's ThreadStarter (a few per user action: making a thread costs tens of microseconds),
// and talks to the window only through thread-safe state and the sinks of app/base/sinks.h,
// which the window's ListBox and SyncLabel implement. Network conversations of many servers run
// on the conversation engine instead (app/net).
// The window owns every worker it starts in a WorkerSet; nobody waits for a worker while the
// program runs, and tearing the window down asks each to quit and joins it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/base/mutex.h"
#include "app/base/thread_starter.h"

namespace orvandel {

class Worker {
 public:
  virtual ~Worker() = default;
  // Thread-safe: asks the worker to end promptly, also when it waits for the network.
  virtual void RequestQuit() = 0;
  // Whether the worker's body has returned and let go of what it held (WorkerThread::finished):
  // from then on nothing runs on its thread, and whoever destroys the worker only joins an
  // ended thread. Never false again once true.
  virtual bool Finished() const = 0;
};

// Runs one body on a thread of its own. Declare it as the last member of a worker so that it is
// destroyed first: its destructor waits for the body while the worker's other members still
// exist.
class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread() { Join(); }
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts `body` on a thread `threads` makes. REQUIRES: not started yet. Throws
  // std::system_error when the system refuses the thread; nothing runs then, and the worker
  // constructing it fails with it.
  void Start(ThreadStarter& threads, std::function<void()> body);
  // Waits until the body has returned and its thread has ended. REQUIRES: on the thread that
  // started it.
  void Join();
  // Whether the body has returned and its captures are gone. Any thread, once Start has returned.
  bool finished() const { return finished_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> finished_{false};  // set on the thread once the body and its captures are gone
  std::thread thread_;                 // runs the body; not joinable until started
};

// What a command shows when the system refuses it a thread (`error` from a ThreadStarter): the
// command ends there, and the program goes on.
std::string ThreadRefusedMessage(const std::system_error& error);

// The workers a window has started, and the starter of their threads. Thread-safe.
class WorkerSet {
 public:
  // Workers' threads come from `threads`, which outlives the set.
  explicit WorkerSet(ThreadStarter& threads = SystemThreads()) : threads_(threads) {}
  ~WorkerSet() { QuitAll(); }
  WorkerSet(const WorkerSet&) = delete;
  WorkerSet& operator=(const WorkerSet&) = delete;

  // Keeps `worker` until it has finished. Each Add lets go of the workers that have finished
  // since, outside the lock; a finished worker somebody else still shares ends with that last
  // share, on the sharer's thread.
  void Add(std::shared_ptr<Worker> worker) EXCLUDES(mutex_);
  // Asks every worker to quit and waits for all of them.
  void QuitAll() EXCLUDES(mutex_);
  // What the set's workers start their threads with. Any thread.
  ThreadStarter& threads() const { return threads_; }

 private:
  ThreadStarter& threads_;  // makes every worker's thread

  Mutex mutex_;  // guards workers_; nothing else is taken while it is held
  std::vector<std::shared_ptr<Worker>> workers_ GUARDED_BY(mutex_);  // not finished at the last Add
};

}  // namespace orvandel
