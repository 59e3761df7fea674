// Parked threads for the program's workers: a body is handed to a thread that already exists
// instead of one made for it, so starting many workers costs the starter a hand-over each
// rather than making a thread each.
//
// A pool thread without a body waits on a condition of its own, named kParkedThreadName. The
// starter names a parked thread as itself before handing it a body (the name a thread it made
// would inherit), and the thread takes the parked name again once the body has returned, before
// the run counts as finished. So a thread bears the program's name exactly while it does the
// program's work.
//
// The pool grows through StartThread, so a refused thread is reported as any other start
// reports it; while a test's maker is installed, every start makes its thread through that maker
// and no parked thread is used. A thread parked for the idle time ends, unless the pool would
// then hold fewer threads than were reserved: it keeps what the last burst needed, for a while.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "app/base/pooled_run.h"

namespace orvandel {

class ThreadPool {
 public:
  static constexpr std::chrono::milliseconds kIdleTime{30000};

  explicit ThreadPool(std::chrono::milliseconds idle_time = kIdleTime);
  // Ends the parked threads and waits for them. A thread still running a body is not waited
  // for: it ends when the body returns, and what it uses of the pool lives until then.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The process's pool, which WorkerThread uses; its parked threads end at exit.
  static ThreadPool& Shared();

  // Runs `body` on a parked thread, or on a new one when none is parked (or a test's maker is
  // installed). Returns at once. Throws std::system_error when the system refuses a new thread;
  // nothing runs then.
  std::shared_ptr<PooledRun> Start(std::function<void()> body);

  // Has the pool hold at least `count` threads, made off the calling thread (which pays for one
  // at most) with the system's own maker, and keep that many past the idle time until another
  // Reserve lowers it. Best effort: making stops at the first refusal, silently.
  void Reserve(int count);

  // Threads the pool holds (running a body or parked), and of them the parked ones.
  int ThreadCount() const;
  int ParkedCount() const;

  struct Core;  // the pool's state, shared with its threads

 private:
  std::shared_ptr<Core> core_;  // also held by every pool thread, so it outlives the last one
};

}  // namespace orvandel
