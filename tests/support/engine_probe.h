// One probe held on the conversation engine from a test's thread, over a fresh connection on
// one of its loops, as a scan holds it.
#pragma once

#include "app/net/conversation_engine.h"
#include "app/scan/probe.h"
#include "app/scan/probe_conversation.h"
#include "tests/support/engine_driver.h"

namespace orvandel::test_support {

// The body of an EngineConversation that probes with `request`; the probe's one question
// whether it is halted answers `halted`. REQUIRES: `request` outlives the conversation.
inline EngineConversation<ProbeResult>::Body ProbeBody(const ProbeRequest& request,
                                                       bool halted = false) {
  return [&request, halted](AsyncLineConnection& connection) {
    return ProbeOn(connection, request, [halted] { return halted; });
  };
}

// Probes with `request` on `engine` and returns the result once the probe has ended.
inline ProbeResult ProbeOnEngine(ConversationEngine& engine, const ProbeRequest& request,
                                 bool halted = false) {
  return RunOnEngine<ProbeResult>(engine, ProbeBody(request, halted));
}

}  // namespace orvandel::test_support
