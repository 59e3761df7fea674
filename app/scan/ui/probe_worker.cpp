#include "app/scan/ui/probe_worker.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/io/server_entry.h"
#include "app/scan/result_block.h"

namespace orvandel {

ProbeWorker::ProbeWorker(std::shared_ptr<const ScanRun> run, ServerList& servers, ScanState& state,
                         LineSink& log, LineSink& results, StatusSink& status)
    : run_(std::move(run)),
      servers_(servers),
      state_(state),
      log_(log),
      results_(results),
      status_(status) {
  thread_.Start([this] { this->run(); });
}

void ProbeWorker::RequestQuit() {
  quit_.store(true);
  MutexLock lock(connection_mutex_);
  if (connection_ != nullptr)
    connection_->Abort();
}

void ProbeWorker::AbortConnection() {
  MutexLock lock(connection_mutex_);
  abort_ = true;
  if (connection_ != nullptr)
    connection_->Abort();
}

bool ProbeWorker::Halted() const {
  return quit_.load() || state_.LooksStopped(run_->generation);
}

bool ProbeWorker::CurrentLocked() const {
  return !quit_.load() && state_.IsCurrentLocked(run_->generation);
}

void ProbeWorker::run() {
  while (Claim()) {
    const ProbeResult result = Probe();
    if (!Report(result))
      return;
  }
}

// Every claim and report takes the server list's lock, then the scan's (the order of
// scan_state.h): the two lines stand at each place, so the analysis checks their order there.
bool ProbeWorker::Claim() {
  if (Halted())
    return false;
  MutexLock servers(servers_.mutex());
  MutexLock state(state_.mutex());
  // Looked at again under the lock: a "Stop" between the two looks rewinds the claims.
  if (quit_.load())
    return false;
  const std::optional<size_t> position = state_.NextPositionLocked(run_->generation);
  if (!position)
    return false;
  const std::optional<ServerList::Entry> entry = servers_.EntryAtLocked(*position);
  if (!entry)  // no server left
    return false;
  state_.ClaimLocked(*position);
  host_ = entry->host;
  key_ = entry->key;
  position_ = *position;
  return true;
}

ProbeResult ProbeWorker::Probe() {
  // Entries that name none of the servers an entry can name fail as an unknown host does.
  const std::optional<ServerEntry> server = ParseServerEntry(host_, run_->port);
  if (!server)
    return UnreadableEntryResult(run_->groups.size());
  LineConnection connection;
  {
    MutexLock lock(connection_mutex_);
    connection_ = &connection;
    if (quit_.load() || abort_)
      connection.Abort();
  }
  ProbeRequest request = ProbeRequestFor(host_, *server);
  request.read_timeout_ms = run_->read_timeout_ms;
  request.groups = run_->groups;
  ProbeResult result = ProbeServer(connection, request, [this] { return Halted(); });
  MutexLock lock(connection_mutex_);
  connection_ = nullptr;
  return result;
}

bool ProbeWorker::LocateLocked() {
  const std::optional<size_t> position = servers_.PositionOfLocked(key_, position_);
  if (!position)
    return false;
  position_ = *position;
  return true;
}

std::string ProbeWorker::LogLine(const ProbeResult& result) const {
  switch (result.outcome) {
    case ProbeOutcome::kAnswered:
      return host_ + "   found " + std::to_string(result.found) + " newsgroups";
    case ProbeOutcome::kRefused:
      return host_ + "   " + result.greeting_text;
    case ProbeOutcome::kUnreadableGreeting:
      return host_ + "   unreadable greeting";
    case ProbeOutcome::kFailed:
    case ProbeOutcome::kHalted:
      break;
  }
  return host_ + "   server not found";
}

bool ProbeWorker::Report(const ProbeResult& result) {
  // The scan's rule, as it stands before any "Stop"; a stop is looked at below, where the scan
  // looks at "halted".
  const ProbeKeep keep = KeepOfProbe(result, false);
  if (!keep.counts)
    return false;  // halted
  if (!keep.block) {
    MutexLock servers(servers_.mutex());
    MutexLock state(state_.mutex());
    if (keep.row ? !StoreRowLocked(result.row) : !CurrentLocked())
      return false;
    // A failure after "Stop" is not logged.
    if (!KeepOfProbe(result, state_.Halted()).counts)
      return false;
    return LogMarkAndCountLocked(LogLine(result), keep.mark);
  }
  {
    MutexLock servers(servers_.mutex());
    MutexLock state(state_.mutex());
    if (!StoreRowLocked(result.row) || !KeepOfProbe(result, state_.Halted()).block)
      return false;
  }
  std::vector<BlockLine> block = ResultBlock(host_, result.row, run_->groups);
  MutexLock append(state_.append_mutex());
  MutexLock servers(servers_.mutex());
  MutexLock state(state_.mutex());
  if (!CurrentLocked())
    return false;
  if (!LocateLocked())  // taken out of the list meanwhile: it gets no block
    return !state_.Halted();
  state_.AppendBlockLocked(std::move(block), results_);
  return LogMarkAndCountLocked(LogLine(result), keep.mark);
}

bool ProbeWorker::StoreRowLocked(const ResultRow& row) {
  if (!CurrentLocked())
    return false;
  // An entry taken out of the list has no row to write.
  if (!LocateLocked())
    return true;
  state_.StoreRowLocked(position_, row);
  return true;
}

bool ProbeWorker::LogMarkAndCountLocked(const std::string& log_line, int32_t mark) {
  // An entry taken out of the list is neither logged nor counted: the scan goes on without it.
  if (!LocateLocked())
    return !state_.Halted();
  log_.Append(log_line);
  const int32_t left = state_.MarkAndCountLocked(position_, mark);
  if (state_.Halted())
    return false;
  status_.SetText(std::to_string(left) + " servers left to test");
  return !state_.CompleteIfDoneLocked();
}

}  // namespace orvandel
