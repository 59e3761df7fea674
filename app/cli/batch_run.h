// How orvandel-cli holds a list's conversations on the engine until they have all ended: the
// first Ctrl-C stops the batch as the window's "Stop" does, and the progress bar is shown
// between two looks. Shared by scan and newgroups.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

#include "app/cli/stop_signal.h"
#include "app/net/conversation_engine.h"

namespace orvandel::cli {

// Runs `body` over `count` servers on `engine` with `limits` and returns when every
// conversation has ended. The first Ctrl-C that `stop` hears sets `stopping` and stops the
// batch; `look` runs every 100 ms at most (the bar). Where the system gave the engine no thread,
// its loop runs here and the conversations are held one at a time in list order.
void RunBatchToItsEnd(ConversationEngine& engine, size_t count, BatchLimits limits,
                      ConversationBatch::Body body, StopSignal& stop, std::atomic<bool>& stopping,
                      const std::function<void()>& look);

}  // namespace orvandel::cli
