#include "app/base/thread_pool.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/base/condition.h"
#include "app/base/mutex.h"
#include "app/base/thread_name.h"
#include "app/base/thread_start.h"

namespace orvandel {

namespace {

using Clock = std::chrono::steady_clock;

// One pool thread's place: where it waits for its next body.
struct Seat {
  Mutex mutex;     // guards run and end; taken with the pool's mutex let go
  Condition wake;  // signalled when run or end is set
  std::shared_ptr<PooledRun> run GUARDED_BY(mutex);  // handed over, not yet taken
  bool end GUARDED_BY(mutex) = false;                // the pool is going: end instead of waiting
  // This seat's thread; read and written only under the pool's mutex (or once it is out of
  // the pool's lists, by whoever took it out). Stored by its maker once the making returns, so
  // possibly after the thread has parked.
  std::thread thread;
  // The thread as it knows itself, set by it under the pool's mutex before it first parks: what
  // a starter names.
  std::thread::native_handle_type self{};
};

}  // namespace

struct ThreadPool::Core {
  explicit Core(std::chrono::milliseconds idle) : idle_time(idle) {}

  // Makes a thread for a new seat with `maker`; it runs `first` (if any), then parks. The new
  // thread bears the maker's caller's name, or `name` when one is given.
  // Throws std::system_error from `maker`; the seat is gone again then.
  static void Grow(const std::shared_ptr<Core>& core, std::shared_ptr<PooledRun> first,
                   ThreadMaker maker, const char* name = nullptr) EXCLUDES(core->mutex);
  // What a pool thread does for its whole life.
  void Serve(Seat& seat, std::shared_ptr<PooledRun> first) EXCLUDES(mutex);
  // Parks `seat` and waits for its next run; null when its thread is to end.
  std::shared_ptr<PooledRun> NextRun(Seat& seat) EXCLUDES(mutex);
  // After the idle time: takes `seat` out of the pool (true) unless it has been handed a body
  // meanwhile, or the pool would then hold fewer threads than reserved.
  bool Retire(Seat& seat) EXCLUDES(mutex);
  // Makes threads until the pool holds what was reserved (a body for a pool thread).
  static void Warm(const std::shared_ptr<Core>& core) EXCLUDES(core->mutex);
  // The parked seat parked last, taken out of parked; null when none.
  Seat* TakeParkedLocked() REQUIRES(mutex);
  // Ends the parked threads, waits for them, and lets the others end when their bodies return.
  void Stop() EXCLUDES(mutex);

  const std::chrono::milliseconds idle_time;  // how long a thread stays parked before it ends
  Mutex mutex;  // guards the fields below; a seat's mutex is never taken while it is held
  std::vector<std::unique_ptr<Seat>> seats GUARDED_BY(mutex);  // every thread's, busy or parked
  std::vector<Seat*> parked GUARDED_BY(mutex);                 // waiting, the latest last
  std::unique_ptr<Seat> ended GUARDED_BY(mutex);  // the last retired seat, its thread to join
  size_t reserved GUARDED_BY(mutex) = 0;          // threads kept past the idle time
  bool warming GUARDED_BY(mutex) = false;         // a Warm body is under way
  bool stopping GUARDED_BY(mutex) = false;        // the pool is going: no thread parks again
};

namespace {

void HandOver(Seat& seat, std::shared_ptr<PooledRun> run) {
  {
    MutexLock lock(seat.mutex);
    seat.run = std::move(run);
  }
  seat.wake.NotifyOne();
}

}  // namespace

void ThreadPool::Core::Grow(const std::shared_ptr<Core>& core, std::shared_ptr<PooledRun> first,
                            ThreadMaker maker, const char* name) {
  auto owned = std::make_unique<Seat>();
  Seat* seat = owned.get();
  {
    MutexLock lock(core->mutex);
    core->seats.push_back(std::move(owned));
  }
  std::thread thread;
  try {
    thread = maker(
        [core, seat, first = std::move(first)]() mutable { core->Serve(*seat, std::move(first)); });
  } catch (...) {
    MutexLock lock(core->mutex);
    std::erase_if(core->seats, [seat](const auto& s) { return s.get() == seat; });
    throw;
  }
  if (name)
    NameThread(thread.native_handle(), name);
  MutexLock lock(core->mutex);
  if (core->stopping)
    thread.detach();  // the pool went meanwhile (a warming at exit): the thread will not park
  else
    seat->thread = std::move(thread);
}

void ThreadPool::Core::Serve(Seat& seat, std::shared_ptr<PooledRun> first) {
  std::shared_ptr<PooledRun> run = first ? std::move(first) : NextRun(seat);
  while (run) {
    run->Run();
    run.reset();  // the starter's to keep, not this thread's while it waits
    run = NextRun(seat);
  }
}

std::shared_ptr<PooledRun> ThreadPool::Core::NextRun(Seat& seat) {
  {
    MutexLock lock(mutex);
    if (stopping)
      return nullptr;
    seat.self = pthread_self();
    parked.push_back(&seat);
  }
  for (;;) {
    {
      MutexLock lock(seat.mutex);
      const Clock::time_point deadline = Clock::now() + idle_time;
      while (!seat.run && !seat.end && seat.wake.WaitUntil(seat.mutex, deadline)) {
      }
      if (seat.run)
        return std::exchange(seat.run, nullptr);
      if (seat.end)
        return nullptr;
    }
    if (Retire(seat))
      return nullptr;
  }
}

bool ThreadPool::Core::Retire(Seat& seat) {
  std::unique_ptr<Seat> previous;
  {
    MutexLock lock(mutex);
    const auto place = std::find(parked.begin(), parked.end(), &seat);
    if (place == parked.end() || seats.size() <= reserved || !seat.thread.joinable())
      return false;
    parked.erase(place);
    const auto owned =
        std::find_if(seats.begin(), seats.end(), [&](const auto& s) { return s.get() == &seat; });
    previous = std::exchange(ended, std::move(*owned));
    seats.erase(owned);
  }
  // The thread retired before this one has returned, or is about to.
  if (previous)
    previous->thread.join();
  return true;
}

void ThreadPool::Core::Warm(const std::shared_ptr<Core>& core) {
  NameCurrentThread(kParkedThreadName);  // the threads made here inherit it
  for (;;) {
    {
      MutexLock lock(core->mutex);
      if (core->stopping || core->seats.size() >= core->reserved) {
        core->warming = false;
        return;
      }
    }
    try {
      Grow(core, nullptr, &StartSystemThread);
    } catch (const std::system_error&) {
      MutexLock lock(core->mutex);
      core->warming = false;
      return;
    }
  }
}

Seat* ThreadPool::Core::TakeParkedLocked() {
  if (parked.empty())
    return nullptr;
  Seat* seat = parked.back();
  parked.pop_back();
  return seat;
}

void ThreadPool::Core::Stop() {
  std::vector<Seat*> waiting;
  std::vector<std::thread> threads;
  {
    MutexLock lock(mutex);
    stopping = true;
    waiting.swap(parked);
    for (const auto& seat : seats) {
      if (!seat->thread.joinable())
        continue;  // still being made: its maker lets it go (Grow)
      if (std::find(waiting.begin(), waiting.end(), seat.get()) != waiting.end())
        threads.push_back(std::move(seat->thread));
      else
        seat->thread.detach();  // ends when its body returns; the core outlives it
    }
    if (ended)
      threads.push_back(std::move(ended->thread));
  }
  for (Seat* seat : waiting) {
    {
      MutexLock lock(seat->mutex);
      seat->end = true;
    }
    seat->wake.NotifyOne();
  }
  for (std::thread& thread : threads)
    thread.join();
}

ThreadPool::ThreadPool(std::chrono::milliseconds idle_time)
    : core_(std::make_shared<Core>(idle_time)) {}

ThreadPool::~ThreadPool() {
  core_->Stop();
}

ThreadPool& ThreadPool::Shared() {
  static ThreadPool pool;
  return pool;
}

std::shared_ptr<PooledRun> ThreadPool::Start(std::function<void()> body) {
  auto run = std::make_shared<PooledRun>(std::move(body));
  Seat* seat = nullptr;
  std::thread::native_handle_type handle{};
  if (SystemThreadMakerInstalled()) {
    MutexLock lock(core_->mutex);
    seat = core_->TakeParkedLocked();
    if (seat)
      handle = seat->self;
  }
  if (!seat) {
    Core::Grow(core_, run, &StartThread);
    return run;
  }
  NameThread(handle, CurrentThreadName());
  HandOver(*seat, run);
  return run;
}

void ThreadPool::Reserve(int count) {
  Seat* seat = nullptr;
  {
    MutexLock lock(core_->mutex);
    core_->reserved = static_cast<size_t>(std::max(count, 0));
    if (core_->stopping || core_->warming || core_->seats.size() >= core_->reserved)
      return;
    core_->warming = true;
    seat = core_->TakeParkedLocked();
  }
  auto warm = std::make_shared<PooledRun>([core = core_] { Core::Warm(core); });
  if (seat) {
    HandOver(*seat, std::move(warm));  // parked, it already bears the parked name
    return;
  }
  try {
    Core::Grow(core_, std::move(warm), &StartSystemThread, kParkedThreadName);
  } catch (const std::system_error&) {
    MutexLock lock(core_->mutex);
    core_->warming = false;
  }
}

int ThreadPool::ThreadCount() const {
  MutexLock lock(core_->mutex);
  return static_cast<int>(core_->seats.size());
}

int ThreadPool::ParkedCount() const {
  MutexLock lock(core_->mutex);
  return static_cast<int>(core_->parked.size());
}

}  // namespace orvandel
