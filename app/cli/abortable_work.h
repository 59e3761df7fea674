// Work that Ctrl-C aborts at once: it runs on a thread of its own while the main thread waits on
// the stop signal, so a transfer blocked in a read is cut off instead of waiting for its time-out.
#pragma once

#include <functional>

#include "app/base/thread_starter.h"
#include "app/cli/stop_signal.h"

namespace orvandel::cli {

// Runs `work` on a thread of its own, made through `threads`, and returns once it has ended. At the
// first Ctrl-C that comes meanwhile `abort` is called, once, on the calling thread; it should make
// `work` end soon. Where the system refuses the thread, `work` runs on the calling thread instead
// and `abort` is never called: the work is still done, only without a prompt answer to Ctrl-C.
// REQUIRES: called on the main thread (the one that waits on `stop`).
void RunAbortable(StopSignal& stop, const std::function<void()>& work,
                  const std::function<void()>& abort, ThreadStarter& threads);

}  // namespace orvandel::cli
