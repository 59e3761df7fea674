// Ctrl-C as "Stop": the first SIGINT asks the running command to stop (its conversations or its
// transfer end at their next look, and what was found is still written); a second one ends the
// process at once with status 130. The main thread waits on it, and the work wakes that wait when
// it is done.
#pragma once

#include <chrono>

namespace orvandel::cli {

class StopSignal {
 public:
  // Installs the handler, once for the process. REQUIRES: called before any work starts.
  static StopSignal& Install();

  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // Whether Ctrl-C came. Any thread.
  bool requested() const;
  // Waits until Ctrl-C comes, Wake() is called, or `timeout` passes, whichever is first.
  // Main thread only.
  void Wait(std::chrono::milliseconds timeout);
  // Ends a Wait early (or the next one). Any thread.
  void Wake();

 private:
  StopSignal() = default;
};

}  // namespace orvandel::cli
