#include "app/net/shared_engine.h"

namespace orvandel {

ConversationEngine* SharedEngine::Get(std::error_code* refusal) {
  if (!engine_)
    engine_ = std::make_unique<ConversationEngine>(threads_);
  if (engine_->loops().hosted()) {
    *refusal = engine_->loops().refusal();
    engine_.reset();
  }
  return engine_.get();
}

}  // namespace orvandel
