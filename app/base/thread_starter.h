// Starting the program's own threads. Whoever starts threads is handed a ThreadStarter by its
// owner, as a file system or a clock would be handed in: the program passes the system's, and a
// test passes one that refuses or counts, without any branch for tests in what starts them.
#pragma once

#include <functional>
#include <thread>

namespace orvandel {

class ThreadStarter {
 public:
  virtual ~ThreadStarter() = default;
  // Makes a thread running `body`. Throws std::system_error when the system refuses a new thread
  // (as std::thread does); nothing runs then. Any thread.
  virtual std::thread Start(std::function<void()> body) = 0;
};

// The system's starter: a std::thread per start. Lives as long as the process; any thread.
ThreadStarter& SystemThreads();

}  // namespace orvandel
