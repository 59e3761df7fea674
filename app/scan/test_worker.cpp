#include "app/scan/test_worker.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "app/scan/result_block.h"
#include "app/scan/scan_progress.h"
#include "app/shell/quorvane.h"

namespace orvandel {

Test::Test(Quorvane& parent, std::shared_ptr<const ScanRun> run)
    : parent(parent), servers_(parent.serverList), run_(std::move(run)) {
  thread_.Start([this] { this->run(); });
}

void Test::RequestQuit() {
  quit_.store(true);
  std::lock_guard<std::mutex> lock(connection_mutex_);
  if (connection_ != nullptr)
    connection_->Abort();
}

void Test::AbortConnection() {
  std::lock_guard<std::mutex> lock(connection_mutex_);
  abort_ = true;
  if (connection_ != nullptr)
    connection_->Abort();
}

bool Test::Halted() const {
  return quit_.load() || parent.halt.load() || parent.scanGeneration.load() != run_->generation;
}

bool Test::CurrentLocked() const {
  return !quit_.load() && parent.scanGeneration.load() == run_->generation;
}

void Test::run() {
  while (Claim()) {
    const ProbeResult result = Probe();
    if (!Report(result))
      return;
  }
}

bool Test::Claim() {
  if (Halted())
    return false;
  // The server list's lock goes first, as everywhere (then resultLock).
  MutexLock servers(servers_.mutex());
  std::lock_guard<std::mutex> lock(parent.resultLock);
  // Looked at again under the lock: a "Stop" between the two looks resets srv to 0.
  if (!CurrentLocked() || parent.halt.load())
    return false;
  // srv is raised only by a claim that gets a server, so it never passes m: a server appended
  // later is claimed in its turn, and "Del" can lower srv with the entries it moves up.
  const int32_t i = parent.srv.load();
  const auto index = static_cast<size_t>(i);
  const std::optional<ServerList::Entry> entry =
      i < 0 ? std::nullopt : servers_.EntryAtLocked(index);
  if (!entry)
    return false;
  parent.srv.store(i + 1);
  sr = entry->host;
  key_ = entry->key;
  position_ = index;
  // The row is emptied first, so nothing an earlier probe left there is shown for this server.
  if (parent.mem.size() <= index)
    parent.mem.resize(index + 1);
  parent.mem[index] = EmptyResultRow(run_->groups.size());
  return true;
}

ProbeResult Test::Probe() {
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

namespace {

// The locks a report takes, in the order every change of the server list takes them.
class SCOPED_CAPABILITY ReportLocks {
 public:
  ReportLocks(ServerList& servers, std::mutex& results) ACQUIRE(servers.mutex())
      : servers_(servers.mutex()), results_(results) {
    servers_.Lock();
    results_.lock();
  }
  ~ReportLocks() RELEASE() {
    results_.unlock();
    servers_.Unlock();
  }
  ReportLocks(const ReportLocks&) = delete;
  ReportLocks& operator=(const ReportLocks&) = delete;

 private:
  Mutex& servers_;       // first: the server list
  std::mutex& results_;  // then sf, mem, srv, don
};

}  // namespace

bool Test::LocateLocked() {
  const std::optional<size_t> position = servers_.PositionOfLocked(key_, position_);
  if (!position)
    return false;
  position_ = *position;
  return true;
}

bool Test::Report(const ProbeResult& result) {
  switch (result.outcome) {
    case ProbeOutcome::kAnswered: {
      const std::string log_line = sr + "   found " + std::to_string(result.found) + " newsgroups";
      if (result.found == 0) {
        const ReportLocks locks(servers_, parent.resultLock);
        return StoreRowLocked(result.row) && LogMarkAndCountLocked(log_line, 0);
      }
      {
        const ReportLocks locks(servers_, parent.resultLock);
        if (!StoreRowLocked(result.row) || parent.halt.load())
          return false;
      }
      std::vector<BlockLine> block = ResultBlock(sr, result.row, run_->groups);
      std::lock_guard<std::mutex> append(parent.print);
      const ReportLocks locks(servers_, parent.resultLock);
      if (!CurrentLocked())
        return false;
      if (!LocateLocked())  // taken out of the list meanwhile: it gets no block
        return !parent.halt.load();
      AppendBlockLocked(std::move(block));
      return LogMarkAndCountLocked(log_line, 0);
    }
    case ProbeOutcome::kRefused: {
      const ReportLocks locks(servers_, parent.resultLock);
      return CurrentLocked() && LogMarkAndCountLocked(sr + "   " + result.greeting_text, 1);
    }
    case ProbeOutcome::kUnreadableGreeting: {
      const ReportLocks locks(servers_, parent.resultLock);
      return CurrentLocked() && LogMarkAndCountLocked(sr + "   unreadable greeting", 1);
    }
    case ProbeOutcome::kFailed: {
      const ReportLocks locks(servers_, parent.resultLock);
      // The cells learned before the failure stay; a failure after "Stop" is not logged.
      return StoreRowLocked(result.row) && !parent.halt.load() &&
             LogMarkAndCountLocked(sr + "   server not found", 1);
    }
    case ProbeOutcome::kHalted:
      return false;
  }
  return false;
}

bool Test::StoreRowLocked(const ResultRow& row) {
  if (!CurrentLocked())
    return false;
  // An entry taken out of the list has no row to write.
  if (!LocateLocked())
    return true;
  if (parent.mem.size() <= position_)
    parent.mem.resize(position_ + 1);
  parent.mem[position_] = row;
  return true;
}

void Test::AppendBlockLocked(std::vector<BlockLine> block) {
  std::vector<std::string> texts;
  texts.reserve(block.size());
  for (BlockLine& line : block) {
    ++parent.ln;
    const auto entry = static_cast<size_t>(parent.ln);
    if (parent.connect.size() <= entry)
      parent.connect.resize(entry + 1);
    parent.connect[entry] = std::move(line.address);
    texts.push_back(std::move(line.text));
  }
  // The whole block in one change, so the widget takes it in one insertion.
  parent.list1.AppendMany(std::move(texts));
}

bool Test::LogMarkAndCountLocked(const std::string& log_line, int32_t mark) {
  // An entry taken out of the list is neither logged nor counted: the scan goes on without it.
  if (!LocateLocked())
    return !parent.halt.load();
  parent.list6.Append(log_line);
  if (parent.sf.size() <= position_)
    parent.sf.resize(position_ + 1, 0);
  parent.sf[position_] = mark;
  if (parent.counted.size() <= position_)
    parent.counted.resize(position_ + 1, false);
  parent.counted[position_] = true;
  const int32_t counted = parent.don.fetch_add(1) + 1;
  if (parent.halt.load())
    return false;
  const int32_t left = parent.m.load() - counted;
  parent.label29.SetText(std::to_string(left) + " servers left to test");
  return !CompleteScanIfDoneLocked(parent);
}

}  // namespace orvandel
