// Opening an address or a file with the program the desktop associates with it.
#pragma once

#include <string>
#include <vector>

#include "app/base/thread_starter.h"

namespace orvandel {

// Starts `xdg-open ADDRESS` as a new process and does not wait for it (it is reaped in the
// background). When that cannot be started, starts ADDRESS alone as the program. The address is
// always one argument: no shell sees it, so none of its characters is command syntax.
// Returns whether one of the two started; callers ignore failures.
bool OpenAddress(const std::string& address);

// Starts `argv[0]` (looked up in PATH) with `argv` and reaps it in the background, on a thread
// made through `threads` (when the system refuses it, a later call reaps the child once it has
// ended). Returns false when it could not be started.
bool SpawnDetached(const std::vector<std::string>& argv, ThreadStarter& threads = SystemThreads());

}  // namespace orvandel
