#include "app/net/conversation_engine.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace orvandel {

size_t ConversationEngine::DefaultLoops() {
  return EventLoops::DefaultCount(std::thread::hardware_concurrency());
}

ConversationEngine::ConversationEngine(ThreadStarter& threads)
    : ConversationEngine(SystemResolve, DefaultLoops(), threads) {}

ConversationEngine::ConversationEngine(Resolver resolver, size_t loops, ThreadStarter& threads)
    : loops_(loops, kEngineThreadName, threads),
      lookups_(std::move(resolver), kEngineThreadName, threads) {}

ConversationEngine::~ConversationEngine() {
  std::vector<std::shared_ptr<ConversationBatch>> running;
  {
    MutexLock lock(mutex_);
    for (const auto& weak : batches_) {
      if (auto batch = weak.lock())
        running.push_back(std::move(batch));
    }
  }
  for (const auto& batch : running)
    batch->Stop();
  // Every conversation ends at once once aborted; the loops' threads are joined after the
  // look-ups' (members, in reverse order), once nothing is left on them.
  for (const auto& batch : running) {
    while (!batch->finished()) {
      if (loops_.hosted())
        loops_.RunFor(std::chrono::milliseconds(10));
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

std::shared_ptr<ConversationBatch> ConversationEngine::Start(size_t count, BatchLimits limits,
                                                             ConversationBatch::Body body,
                                                             std::function<void()> done) {
  return Keep(ConversationBatch::Start(*this, count, limits, std::move(body), std::move(done)));
}

std::shared_ptr<ConversationBatch> ConversationEngine::Start(ConversationBatch::Claim claim,
                                                             BatchLimits limits,
                                                             ConversationBatch::Body body,
                                                             std::function<void()> done) {
  return Keep(
      ConversationBatch::Start(*this, std::move(claim), limits, std::move(body), std::move(done)));
}

std::shared_ptr<ConversationBatch> ConversationEngine::Keep(
    std::shared_ptr<ConversationBatch> batch) {
  MutexLock lock(mutex_);
  std::erase_if(batches_, [](const auto& weak) { return weak.expired(); });
  batches_.push_back(batch);
  return batch;
}

}  // namespace orvandel
