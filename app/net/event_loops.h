// A few threads, each running one event loop (an Asio io_context) for as long as the loops
// exist. Conversations are spread over them in turn; each conversation stays on its loop, so
// nothing a conversation owns needs a lock.
#pragma once

#include "app/net/asio_setup.h"  // before any Asio header

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/base/thread_starter.h"

namespace orvandel {

class EventLoops {
 public:
  // The loops a machine of `cores` processors gets: one per core, at most 16. A TLS handshake
  // costs its loop about 2 ms of work, so a scan of many TLS servers at once needs every core
  // (with 4 loops, 2,000 TLS servers 200 at a time took 7.0 times the ideal, with 15 loops
  // 4.2); a plain conversation costs ~0.1 ms, which any number of loops keeps up with. The
  // program's threads stay within the processors and a few, whatever the connections setting.
  static size_t DefaultCount(size_t cores);

  // Starts `count` loop threads (at least 1) through `threads`, named `thread_name`. A refused
  // thread leaves fewer loops; where the system refuses the first, one loop is left for its
  // owner's thread to run (hosted(), RunFor), so the work is still done, only without threads of
  // its own.
  EventLoops(size_t count, const std::string& thread_name, ThreadStarter& threads);
  // Lets every loop end once it has nothing left to do, and joins the threads.
  // REQUIRES: nothing waits on a loop without end (every conversation ended or aborted).
  ~EventLoops();
  EventLoops(const EventLoops&) = delete;
  EventLoops& operator=(const EventLoops&) = delete;

  size_t size() const { return loops_.size(); }
  // The loop the next conversation goes to, in turn. Any thread.
  asio::io_context& Next();
  asio::io_context& At(size_t index) { return loops_[index]->context; }
  // Whether the calling thread runs one of the loops.
  bool OnALoop() const;
  // Whether the one loop has no thread of its own: its owner runs it (RunFor).
  bool hosted() const { return threads_.empty(); }
  // Why the system refused a loop's thread, when it did.
  const std::error_code& refusal() const { return refusal_; }
  // Runs the loop on the calling thread for `time` at most, or until Interrupt().
  // REQUIRES: hosted(); one thread at a time.
  void RunFor(std::chrono::milliseconds time);
  // Ends a RunFor early (or the next one). Any thread; nothing where the loops have threads.
  void Interrupt();

 private:
  struct Loop {
    asio::io_context context{1};  // one thread runs it
    asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
  };

  std::vector<std::unique_ptr<Loop>> loops_;  // fixed after the constructor
  std::vector<std::thread> threads_;          // one per loop
  std::atomic<size_t> next_{0};               // the loop Next() hands out, modulo the count
  std::atomic<bool> interrupted_{false};      // Interrupt() came while no RunFor ran
  std::error_code refusal_;                   // the first refused thread's error; fixed
};

}  // namespace orvandel
