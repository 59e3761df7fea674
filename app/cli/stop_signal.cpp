#include "app/cli/stop_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "app/cli/exit_status.h"

namespace orvandel::cli {

namespace {

// The handler reaches these and nothing else: an atomic counter and a pipe's ends.
std::atomic<int> interrupts{0};
int wake_read = -1;   // read end, drained by Wait
int wake_write = -1;  // write end; a byte written wakes Wait

void OnInterrupt(int) {
  if (interrupts.fetch_add(1) >= 1)
    ::_exit(kInterruptedTwice);
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_write, &byte, 1);
  errno = saved;
}

}  // namespace

StopSignal& StopSignal::Install() {
  static StopSignal* const installed = [] {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      wake_read = ends[0];
      wake_write = ends[1];
    }
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    // A reader of standard output that goes away makes the write fail (and exit 1) instead of
    // killing the program before it can say so.
    ::signal(SIGPIPE, SIG_IGN);
    static StopSignal signal;
    return &signal;
  }();
  return *installed;
}

bool StopSignal::requested() const {
  return interrupts.load() > 0;
}

void StopSignal::Wait(std::chrono::milliseconds timeout) {
  pollfd wake{wake_read, POLLIN, 0};
  const int ready = ::poll(&wake, 1, static_cast<int>(timeout.count()));
  if (ready > 0) {
    char drained[64];
    while (::read(wake_read, drained, sizeof drained) > 0) {
    }
  }
}

void StopSignal::Wake() {
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = ::write(wake_write, &byte, 1);
}

}  // namespace orvandel::cli
