// CreateThread, CloseHandle and GetCurrentThreadId on POSIX threads.
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <map>
#include <memory>
#include <mutex>

#include "windows.h"

namespace {

// A running thread as its handle names it; closing the handle detaches it.
class ThreadObject {
 public:
  explicit ThreadObject(pthread_t thread) : thread_(thread) {}
  // The thread is not stopped: detaching lets the system reclaim its resources when it ends, since
  // nothing here joins it.
  ~ThreadObject() { pthread_detach(thread_); }
  ThreadObject(const ThreadObject&) = delete;
  ThreadObject& operator=(const ThreadObject&) = delete;

 private:
  pthread_t thread_;  // joinable until this object ends
};

// Open thread handles; a handle is the address of its object.
class HandleTable {
 public:
  static HandleTable& Instance() {
    static HandleTable table;
    return table;
  }

  HANDLE Add(std::unique_ptr<ThreadObject> object) {
    std::lock_guard<std::mutex> hold(lock_);
    // Read before the move below, which leaves object null.
    HANDLE handle = object.get();
    objects_[handle] = std::move(object);
    return handle;
  }

  bool Close(HANDLE handle) {
    // Declared before the lock, so it is destroyed after the unlock and pthread_detach runs
    // outside lock_.
    std::unique_ptr<ThreadObject> closing;
    std::lock_guard<std::mutex> hold(lock_);
    // The handle is only compared as a key, not dereferenced, so null or an unknown value gives
    // false.
    const auto found = objects_.find(handle);
    if (found == objects_.end())
      return false;
    closing = std::move(found->second);
    objects_.erase(found);
    return true;
  }

 private:
  std::mutex lock_;                                          // guards objects_
  std::map<HANDLE, std::unique_ptr<ThreadObject>> objects_;  // open handles
};

// What the new thread needs; it reports its identifier before it runs the routine.
struct ThreadStart {
  LPTHREAD_START_ROUTINE routine;
  LPVOID parameter;
  std::promise<DWORD> identifier;
};

void* RunThread(void* raw_start) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw_start));
  const LPTHREAD_START_ROUTINE routine = start->routine;
  const LPVOID parameter = start->parameter;
  // Wakes CreateThread, which waits in identifier.get(). Routine and parameter are copied out
  // above because the reset below frees the struct before the routine runs.
  start->identifier.set_value(GetCurrentThreadId());
  start.reset();
  routine(parameter);
  return nullptr;
}

DWORD ErrorOf(int pthread_error) {
  return pthread_error == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER;
}

}  // namespace

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD creation_flags, LPDWORD thread_id) {
  if (start == nullptr || creation_flags != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // Size 0 keeps the default; pthread_attr_setstacksize refuses sizes below the system's minimum.
  if (stack_size != 0 && pthread_attr_setstacksize(&attributes, stack_size) != 0) {
    pthread_attr_destroy(&attributes);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread_start = std::make_unique<ThreadStart>();
  thread_start->routine = start;
  thread_start->parameter = parameter;
  // Taken before pthread_create, as the new thread may already have freed the struct when that
  // call returns.
  std::future<DWORD> identifier = thread_start->identifier.get_future();
  pthread_t thread;
  const int error = pthread_create(&thread, &attributes, RunThread, thread_start.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    SetLastError(ErrorOf(error));
    return nullptr;
  }
  thread_start.release();  // The new thread owns it now.
  // Blocks until RunThread reports, so the identifier is stored before the handle is returned; the
  // routine may already be running or done by then.
  const DWORD id = identifier.get();
  if (thread_id != nullptr)
    *thread_id = id;
  // Still a valid pthread_t if the routine has ended, because the thread is neither joined nor
  // detached until its handle is closed.
  return HandleTable::Instance().Add(std::make_unique<ThreadObject>(thread));
}

BOOL WINAPI CloseHandle(HANDLE object) {
  if (!HandleTable::Instance().Close(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI GetCurrentThreadId() {
  // The kernel's thread number, not the pthread_t.
  return static_cast<DWORD>(gettid());
}
