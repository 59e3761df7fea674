#include "app/scan/ui/probe_worker.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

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
  std::lock_guard<std::mutex> lock(connection_mutex_);
  if (connection_ != nullptr)
    connection_->Abort();
}

void ProbeWorker::AbortConnection() {
  std::lock_guard<std::mutex> lock(connection_mutex_);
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
  sr = entry->host;
  key_ = entry->key;
  position_ = *position;
  return true;
}

ProbeResult ProbeWorker::Probe() {
  LineConnection connection;
  {
    std::lock_guard<std::mutex> lock(connection_mutex_);
    connection_ = &connection;
    if (quit_.load() || abort_)
      connection.Abort();
  }
  ProbeRequest request;
  request.host = sr;
  request.port = run_->port;
  request.read_timeout_ms = run_->read_timeout_ms;
  request.groups = run_->groups;
  ProbeResult result = ProbeServer(connection, request, [this] { return Halted(); });
  std::lock_guard<std::mutex> lock(connection_mutex_);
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

bool ProbeWorker::Report(const ProbeResult& result) {
  switch (result.outcome) {
    case ProbeOutcome::kAnswered: {
      const std::string log_line = sr + "   found " + std::to_string(result.found) + " newsgroups";
      if (result.found == 0) {
        MutexLock servers(servers_.mutex());
        MutexLock state(state_.mutex());
        return StoreRowLocked(result.row) && LogMarkAndCountLocked(log_line, 0);
      }
      {
        MutexLock servers(servers_.mutex());
        MutexLock state(state_.mutex());
        if (!StoreRowLocked(result.row) || state_.Halted())
          return false;
      }
      std::vector<BlockLine> block = ResultBlock(sr, result.row, run_->groups);
      MutexLock append(state_.append_mutex());
      MutexLock servers(servers_.mutex());
      MutexLock state(state_.mutex());
      if (!CurrentLocked())
        return false;
      if (!LocateLocked())  // taken out of the list meanwhile: it gets no block
        return !state_.Halted();
      state_.AppendBlockLocked(std::move(block), results_);
      return LogMarkAndCountLocked(log_line, 0);
    }
    case ProbeOutcome::kRefused: {
      MutexLock servers(servers_.mutex());
      MutexLock state(state_.mutex());
      return CurrentLocked() && LogMarkAndCountLocked(sr + "   " + result.greeting_text, 1);
    }
    case ProbeOutcome::kUnreadableGreeting: {
      MutexLock servers(servers_.mutex());
      MutexLock state(state_.mutex());
      return CurrentLocked() && LogMarkAndCountLocked(sr + "   unreadable greeting", 1);
    }
    case ProbeOutcome::kFailed: {
      MutexLock servers(servers_.mutex());
      MutexLock state(state_.mutex());
      // The cells learned before the failure stay; a failure after "Stop" is not logged.
      return StoreRowLocked(result.row) && !state_.Halted() &&
             LogMarkAndCountLocked(sr + "   server not found", 1);
    }
    case ProbeOutcome::kHalted:
      return false;
  }
  return false;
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
