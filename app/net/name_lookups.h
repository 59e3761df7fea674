// Name look-ups for the event loops. A look-up (getaddrinfo, or the tests' resolver) blocks, so
// it runs on a small fixed pool of threads of its own and its answer is posted back to the loop
// that asked; no loop ever waits for a name server. An IP address literal with the system's
// resolver needs no name server, and is answered on the asking loop at once.
#pragma once

#include "app/net/asio_setup.h"  // before any Asio header

#include <asio/any_io_executor.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/base/thread_starter.h"
#include "app/transport/host_resolver.h"

namespace orvandel {

class NameLookups {
 public:
  // What a look-up hands back, on the loop that asked.
  using Answer = std::function<void(std::vector<SocketAddress> addresses)>;

  // Two threads: look-ups are rare beside the conversations (one per server), and most entries
  // of a server list are addresses, which need none.
  static constexpr size_t kThreads = 2;

  // Looks names up with `resolver`, which may be called from several of the pool's threads at
  // once, on `count` threads made through `threads`, named `thread_name`. Where the system
  // refuses every thread, each look-up is made where it is asked for.
  NameLookups(Resolver resolver, const std::string& thread_name, ThreadStarter& threads,
              size_t count = kThreads);
  // Waits for the look-ups under way (a name server's own time-out bounds them) and joins.
  ~NameLookups();
  NameLookups(const NameLookups&) = delete;
  NameLookups& operator=(const NameLookups&) = delete;

  // Looks `host` up and calls `answer` on `loop` with its addresses (none when it names no
  // host). Any thread. REQUIRES: `loop` outlives this object.
  void Lookup(const std::string& host, uint16_t port, asio::any_io_executor loop, Answer answer);

 private:
  // Whether `host` can be answered without the pool: the system's resolver and a literal.
  bool AnswersAtOnce(const std::string& host) const;

  const Resolver resolver_;  // the look-up itself
  const bool system_;        // resolver_ is the system's
  asio::io_context pool_;    // the queue of look-ups
  asio::executor_work_guard<asio::io_context::executor_type> work_{pool_.get_executor()};
  std::vector<std::thread> threads_;  // the pool's threads
};

}  // namespace orvandel
