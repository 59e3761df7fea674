// Worker threads of the main window.
//
// Every long task (finder, word search, discovery, probe) is a Worker that runs on a thread of its
// own, taken from the process's pool of parked threads, and talks to the window only through
// thread-safe state and the sinks of app/base/sinks.h, which the window's ListBox and SyncLabel
// implement.
// The window owns every worker it starts in a WorkerSet; nobody waits for a worker while the
// program runs, and tearing the window down asks each to quit and joins it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/base/mutex.h"
#include "app/base/thread_pool.h"

namespace orvandel {

class Worker {
 public:
  virtual ~Worker() = default;
  // Thread-safe: asks the worker to end promptly, also when it waits for the network.
  virtual void RequestQuit() = 0;
  // Whether the worker's thread has finished its work.
  virtual bool Finished() const = 0;
};

// Runs one body on a thread of the process's pool (app/base/thread_pool.h): a parked one when
// there is one, else one made for it. Declare it as the last member of a worker so that it is
// destroyed first: its destructor waits for the body while the worker's other members still
// exist.
class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread() { Join(); }
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // REQUIRES: not started yet. Throws std::system_error when the system refuses a new thread;
  // nothing runs then, and the worker constructing it fails with it.
  template <typename Body>
  void Start(Body&& body) {
    run_ = ThreadPool::Shared().Start(std::function<void()>(std::forward<Body>(body)));
  }
  // Waits until the body has returned and its captures are gone (the thread itself goes back
  // to the pool). REQUIRES: on the thread that started it.
  void Join() {
    if (run_)
      run_->Wait();
  }
  // Whether the body has returned. Any thread, once Start has returned.
  bool finished() const { return run_ && run_->Finished(); }

 private:
  std::shared_ptr<PooledRun> run_;  // the body handed to the pool; null until started
};

// What a command shows when the system refuses it a thread (`error` from StartThread): the
// command ends there, and the program goes on.
std::string ThreadRefusedMessage(const std::system_error& error);

// The workers a window has started. Thread-safe.
class WorkerSet {
 public:
  WorkerSet() = default;
  ~WorkerSet() { QuitAll(); }
  WorkerSet(const WorkerSet&) = delete;
  WorkerSet& operator=(const WorkerSet&) = delete;

  // Keeps `worker` until it has finished and nobody else refers to it.
  void Add(std::shared_ptr<Worker> worker) EXCLUDES(mutex_);
  // Asks every worker to quit and waits for all of them.
  void QuitAll() EXCLUDES(mutex_);

 private:
  Mutex mutex_;  // guards workers_; nothing else is taken while it is held
  std::vector<std::shared_ptr<Worker>> workers_ GUARDED_BY(mutex_);  // started, not yet reaped
};

}  // namespace orvandel
