// The one conversation engine of the program's network work: a few event loops, name look-ups
// on a small pool beside them, and the batches of conversations that run on them (the window's
// scan, the discovery, orvandel-cli's commands). Its threads are few and fixed, whatever the
// connections setting says: the loops (one per core, at most 16) and the look-up pool (2).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/base/mutex.h"
#include "app/base/thread_starter.h"
#include "app/net/conversation_batch.h"
#include "app/net/event_loops.h"
#include "app/net/name_lookups.h"
#include "app/transport/host_resolver.h"

namespace orvandel {

// The name the engine's threads bear, which is not the program's: they wait for work between
// scans, and a thread bearing the program's name is one doing its work (app/base/thread_name.h).
inline constexpr char kEngineThreadName[] = "orvandel-net";

class ConversationEngine {
 public:
  // Loops for this machine (EventLoops::DefaultCount of its processors), the system's resolver,
  // threads made through `threads` (which outlives the engine).
  explicit ConversationEngine(ThreadStarter& threads = SystemThreads());
  // `loops` loop threads looking names up with `resolver` (which several threads may call at
  // once); the threads are made through `threads` and named kEngineThreadName. Where the system
  // refuses threads, the work is done on fewer, down to the owner's own (EventLoops::hosted).
  ConversationEngine(Resolver resolver, size_t loops, ThreadStarter& threads = SystemThreads());
  // Loops for this machine, as the first.
  static size_t DefaultLoops();
  // Stops every batch and waits until their conversations have ended.
  ~ConversationEngine();
  ConversationEngine(const ConversationEngine&) = delete;
  ConversationEngine& operator=(const ConversationEngine&) = delete;

  // Starts a batch over `count` servers, or over the servers `claim` claims
  // (ConversationBatch::Start). Any thread.
  std::shared_ptr<ConversationBatch> Start(size_t count, BatchLimits limits,
                                           ConversationBatch::Body body, std::function<void()> done)
      EXCLUDES(mutex_);
  std::shared_ptr<ConversationBatch> Start(ConversationBatch::Claim claim, BatchLimits limits,
                                           ConversationBatch::Body body, std::function<void()> done)
      EXCLUDES(mutex_);

  EventLoops& loops() { return loops_; }
  const EventLoops& loops() const { return loops_; }
  NameLookups& lookups() { return lookups_; }

 private:
  // Keeps `batch` to stop it at the end.
  std::shared_ptr<ConversationBatch> Keep(std::shared_ptr<ConversationBatch> batch)
      EXCLUDES(mutex_);

  // Declared before the look-ups: their answers are posted to the loops, so the look-ups end
  // first.
  EventLoops loops_;
  NameLookups lookups_;
  Mutex mutex_;  // guards batches_; nothing else is taken while it is held
  std::vector<std::weak_ptr<ConversationBatch>> batches_ GUARDED_BY(mutex_);  // to stop at the end
};

}  // namespace orvandel
