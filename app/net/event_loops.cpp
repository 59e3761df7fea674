#include "app/net/event_loops.h"

#include <algorithm>
#include <system_error>

#include "app/base/thread_name.h"

namespace orvandel {

size_t EventLoops::DefaultCount(size_t cores) {
  return std::clamp<size_t>(cores, 1, 16);
}

EventLoops::EventLoops(size_t count, const std::string& thread_name, ThreadStarter& threads) {
  count = std::max<size_t>(count, 1);
  for (size_t k = 0; k < count; ++k)
    loops_.push_back(std::make_unique<Loop>());
  for (size_t k = 0; k < count; ++k) {
    Loop& loop = *loops_[k];
    try {
      threads_.push_back(threads.Start([&loop] { loop.context.run(); }));
      // Named before this returns: a new thread bears its maker's name until renamed, and a
      // thread bearing the program's name is one doing its work.
      NameThread(threads_.back().native_handle(), thread_name);
    } catch (const std::system_error& error) {
      refusal_ = error.code();
      break;  // the loops started take every conversation
    }
  }
  // Without any thread the first loop stays, for the owner to run.
  loops_.resize(std::max<size_t>(threads_.size(), 1));
}

EventLoops::~EventLoops() {
  // Each loop ends once nothing is left on it: its owner has ended its conversations.
  for (const auto& loop : loops_)
    loop->work.reset();
  for (std::thread& thread : threads_)
    thread.join();
}

asio::io_context& EventLoops::Next() {
  return loops_[next_.fetch_add(1, std::memory_order_relaxed) % loops_.size()]->context;
}

bool EventLoops::OnALoop() const {
  return std::any_of(loops_.begin(), loops_.end(), [](const auto& loop) {
    return loop->context.get_executor().running_in_this_thread();
  });
}

void EventLoops::RunFor(std::chrono::milliseconds time) {
  asio::io_context& context = loops_.front()->context;
  if (interrupted_.exchange(false))
    return;
  context.restart();
  context.run_for(time);
}

void EventLoops::Interrupt() {
  if (!hosted())
    return;
  interrupted_.store(true);
  loops_.front()->context.stop();
}

}  // namespace orvandel
