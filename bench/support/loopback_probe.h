// The scan benchmarks' probes of their fake servers, as a scan makes them, and the reference they
// set their figures beside: one server's whole conversation, held alone on the engine.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "app/io/server_entry.h"
#include "app/net/conversation_engine.h"
#include "app/scan/probe.h"
#include "bench/support/timing.h"
#include "tests/support/engine_probe.h"

namespace orvandel::bench {

// The probe of server list entry `entry` (on `port` unless it names another) that a scan
// makes, with a 10 s time-out, for `groups`.
// REQUIRES: `entry` is a server entry; `groups` outlives the probes made with the request.
inline ProbeRequest ScanProbeRequest(const std::string& entry, uint16_t port,
                                     std::span<const std::string> groups) {
  ProbeRequest request = ProbeRequestFor(entry, *ParseServerEntry(entry, port));
  request.read_timeout_ms = 10000;
  request.groups = groups;
  return request;
}

// What the scan's probe sends the benchmarks' delayed server (bench/support/delayed_nntp_server.h)
// before "list", asking about `group`: CAPABILITIES, which it answers 500 (none listed), the
// GROUP, then the oldest article's date by XHDR and by HEAD, each answered 500. The floor's
// client (event_driven_client.h) holds the same conversation.
inline std::vector<std::string> ProbeCommands(const std::string& group) {
  return {"capabilities", "group " + group, "xhdr Date 1000", "head 1000"};
}

// The mean wall seconds of `probes` probes made with `request` one after the other on an engine
// of one loop, made beforehand. Ends this process when one is not answered: the figures would
// mean nothing.
inline double ConversationSeconds(const ProbeRequest& request, int probes) {
  ConversationEngine engine(SystemResolve, 1);
  const auto start = Clock::now();
  for (int k = 0; k < probes; ++k) {
    if (testing::ProbeOnEngine(engine, request).outcome != ProbeOutcome::kAnswered) {
      std::fprintf(stderr, "reference probe failed\n");
      std::exit(1);
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / probes;
}

}  // namespace orvandel::bench
