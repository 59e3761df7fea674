// Per-thread message queues: PostThreadMessageA, GetMessageA, TranslateMessage, DispatchMessageA.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "thread_queue.h"
#include "windows.h"

namespace orvandel::win32 {
namespace {

class MessageQueue {
 public:
  void Post(const MSG& message) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      messages_.push_back(message);
    }
    arrived_.notify_one();
  }

  // Blocks until a message is there, then takes the oldest.
  MSG Take() {
    std::unique_lock<std::mutex> hold(lock_);
    arrived_.wait(hold, [this] { return !messages_.empty(); });
    MSG message = messages_.front();
    messages_.pop_front();
    return message;
  }

 private:
  std::mutex lock_;                  // guards messages_
  std::condition_variable arrived_;  // signalled on each Post
  std::deque<MSG> messages_;         // oldest first
};

// Every live thread's queue by thread identifier.
class QueueDirectory {
 public:
  static QueueDirectory& Instance() {
    static QueueDirectory directory;
    return directory;
  }

  void Add(DWORD thread_id, std::shared_ptr<MessageQueue> queue) {
    std::lock_guard<std::mutex> hold(lock_);
    queues_[thread_id] = std::move(queue);
  }

  void Remove(DWORD thread_id) {
    std::lock_guard<std::mutex> hold(lock_);
    queues_.erase(thread_id);
  }

  std::shared_ptr<MessageQueue> Find(DWORD thread_id) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = queues_.find(thread_id);
    return found == queues_.end() ? nullptr : found->second;
  }

 private:
  std::mutex lock_;                                                  // guards queues_
  std::unordered_map<DWORD, std::shared_ptr<MessageQueue>> queues_;  // by thread identifier
};

// The calling thread's own queue; leaves the directory when the thread ends.
class CurrentThreadQueue {
 public:
  ~CurrentThreadQueue() {
    if (queue_ != nullptr)
      QueueDirectory::Instance().Remove(thread_id_);
  }

  MessageQueue& Get() {
    if (queue_ == nullptr) {
      queue_ = std::make_shared<MessageQueue>();
      thread_id_ = GetCurrentThreadId();
      QueueDirectory::Instance().Add(thread_id_, queue_);
    }
    return *queue_;
  }

 private:
  std::shared_ptr<MessageQueue> queue_;  // null until first needed
  DWORD thread_id_ = 0;                  // the identifier it is listed under
};

thread_local CurrentThreadQueue current_queue;

}  // namespace

void EnsureCurrentThreadQueue() {
  current_queue.Get();
}

}  // namespace orvandel::win32

BOOL WINAPI PostThreadMessageA(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto queue = orvandel::win32::QueueDirectory::Instance().Find(thread_id);
  if (queue == nullptr) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  MSG posted{};
  posted.message = message;
  posted.wParam = wparam;
  posted.lParam = lparam;
  queue->Post(posted);
  return TRUE;
}

BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT filter_min, UINT filter_max) {
  if (message == nullptr || window != nullptr || filter_min != 0 || filter_max != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  *message = orvandel::win32::current_queue.Get().Take();
  return message->message == WM_QUIT ? FALSE : TRUE;
}

// Thread messages carry no key strokes to translate and no window to dispatch to.
BOOL WINAPI TranslateMessage(const MSG*) {
  return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG*) {
  return 0;
}
