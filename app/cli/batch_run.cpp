#include "app/cli/batch_run.h"

#include <chrono>
#include <memory>
#include <utility>

namespace orvandel::cli {

void RunBatchToItsEnd(ConversationEngine& engine, size_t count, BatchLimits limits,
                      ConversationBatch::Body body, StopSignal& stop, std::atomic<bool>& stopping,
                      const std::function<void()>& look) {
  // Without threads of its own the main thread holds the conversations one at a time in list
  // order, as the engine's threads would have without the engine.
  if (engine.loops().hosted())
    limits = BatchLimits{1, 0, limits.grace};
  const std::shared_ptr<ConversationBatch> batch =
      engine.Start(count, limits, std::move(body), [&] {
        stop.Wake();
        engine.loops().Interrupt();
      });
  while (!batch->finished()) {
    if (stop.requested() && !stopping.load()) {
      stopping.store(true);
      batch->Stop();
    }
    look();
    if (engine.loops().hosted())
      engine.loops().RunFor(std::chrono::milliseconds(100));
    else
      stop.Wait(std::chrono::milliseconds(100));
  }
}

}  // namespace orvandel::cli
