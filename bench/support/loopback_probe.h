// The scan benchmarks' probes of their fake servers, as a scan makes them, and the reference they
// set their figures beside: one server's whole conversation, held alone on the engine.
#pragma once

#include <algorithm>
#include <cmath>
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

// The commands the floor's client (event_driven_client.h) sends the benchmarks' delayed server
// (bench/support/delayed_nntp_server.h) before "list", asking about `group`, so that it waits for
// as many replies as the scan's probe does: the probe's one conversation of `conversation`
// seconds, every reply `delay_ms` after its line, holds that many round trips, of which the
// greeting and the listing are two. They are what the probe asks, in its order (CAPABILITIES,
// answered 500: none listed; the GROUP; the oldest article's date by XHDR, then HEAD, each
// answered 500), as many as those round trips leave; the probe may send some of them together.
inline std::vector<std::string> ProbeCommands(const std::string& group, double conversation,
                                              int delay_ms) {
  const std::vector<std::string> asked = {"capabilities", "group " + group, "xhdr Date 1000",
                                          "head 1000"};
  const long round_trips = std::lround(conversation * 1000 / std::max(delay_ms, 1));
  const size_t commands = static_cast<size_t>(std::clamp<long>(round_trips - 2, 1, 4));
  return std::vector<std::string>(asked.begin(), asked.begin() + commands);
}

// The mean wall seconds of `probes` probes made with `request` one after the other on an engine
// of one loop, made beforehand. Ends this process when one is not answered: the figures would
// mean nothing.
inline double ConversationSeconds(const ProbeRequest& request, int probes) {
  ConversationEngine engine(SystemResolve, 1);
  const auto start = Clock::now();
  for (int k = 0; k < probes; ++k) {
    if (test_support::ProbeOnEngine(engine, request).outcome != ProbeOutcome::kAnswered) {
      std::fprintf(stderr, "reference probe failed\n");
      std::exit(1);
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / probes;
}

}  // namespace orvandel::bench
