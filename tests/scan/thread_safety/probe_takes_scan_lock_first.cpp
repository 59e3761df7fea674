// A probe's claim with its two lock lines swapped: the scan's lock, then the server list's. The
// scan's lock comes after the server list's (app/scan/ui/scan_state.h), so the thread-safety
// pass must reject this against the real ScanState and ServerList
// (ThreadSafety.RejectsProbeTakingTheScanLockFirst); "Del", which holds the server list's lock
// while it tells the scan, would otherwise deadlock with it.
#include <cstddef>
#include <optional>

#include "app/base/mutex.h"
#include "app/scan/ui/scan_state.h"
#include "app/servers/ui/server_list.h"

namespace orvandel {

std::optional<ServerList::Entry> ClaimTakingTheScanLockFirst(ServerList& servers, ScanState& state,
                                                             ScanState::Run run) {
  MutexLock scan(state.mutex());
  MutexLock list(servers.mutex());
  const std::optional<size_t> position = state.NextPositionLocked(run);
  if (!position)
    return std::nullopt;
  std::optional<ServerList::Entry> entry = servers.EntryAtLocked(*position);
  if (entry)
    state.ClaimLocked(*position);
  return entry;
}

}  // namespace orvandel
