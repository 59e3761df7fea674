// The window's one conversation engine, shared by its scan and its discovery: made when a first
// conversation needs it (no thread runs before that), kept until the window ends it.
#pragma once

#include <memory>
#include <system_error>

#include "app/net/conversation_engine.h"

namespace orvandel {

class SharedEngine {
 public:
  // The engine's threads are made through `threads`, which outlives this object.
  explicit SharedEngine(ThreadStarter& threads = SystemThreads()) : threads_(threads) {}
  ~SharedEngine() { End(); }
  SharedEngine(const SharedEngine&) = delete;
  SharedEngine& operator=(const SharedEngine&) = delete;

  // The engine, made on first use; nothing when the system gives it no thread of its own (the
  // window's thread cannot run its loop), with the system's reason in `refusal`. A later call
  // tries again. GUI thread.
  ConversationEngine* Get(std::error_code* refusal);
  // Ends every conversation and the engine's threads. GUI thread.
  void End() { engine_.reset(); }

 private:
  ThreadStarter& threads_;                      // makes the engine's threads
  std::unique_ptr<ConversationEngine> engine_;  // once made
};

}  // namespace orvandel
