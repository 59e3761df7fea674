#include "app/scan/probe.h"

namespace orvandel {

ProbeRequest ProbeRequestFor(const std::string& entry, const ServerEntry& server) {
  ProbeRequest request;
  request.host = server.host;
  request.port = server.port;
  request.tls = server.tls;
  request.entry = entry;
  return request;
}

ProbeResult UnreadableEntryResult(size_t group_count) {
  ProbeResult result;
  result.row = EmptyResultRow(group_count);
  return result;
}

// For example, an answered probe with found 3 keeps its row, block and count, but loses the block
// once stopped; a failed one keeps its row and mark 1 either way, and is counted only when not
// stopped.
ProbeKeep KeepOfProbe(const ProbeResult& result, bool stopped) {
  ProbeKeep keep;
  switch (result.outcome) {
    case ProbeOutcome::kAnswered:
      keep.row = true;
      keep.block = result.found > 0 && !stopped;
      keep.counts = true;
      break;
    case ProbeOutcome::kRefused:
    case ProbeOutcome::kUnreadableGreeting:
      keep.counts = true;
      keep.mark = 1;
      break;
    case ProbeOutcome::kFailed:
      keep.row = true;
      keep.counts = !stopped;
      keep.mark = 1;
      break;
    case ProbeOutcome::kHalted:
      break;
  }
  return keep;
}

}  // namespace orvandel
