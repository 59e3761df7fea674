#include "app/scan/test_worker.h"

#include <mutex>
#include <utility>
#include <vector>

#include "app/scan/result_block.h"
#include "app/shell/quorvane.h"

namespace orvandel {

Test::Test(Quorvane& parent, std::shared_ptr<const ScanRun> run)
    : parent(parent), run_(std::move(run)) {
  thread_.Start([this] { this->run(); });
}

void Test::RequestQuit() {
  quit_.store(true);
  std::lock_guard<std::mutex> lock(connection_mutex_);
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
  int32_t position = 0;
  while (Claim(&position)) {
    const ProbeResult result = Probe();
    if (!Report(position, result))
      return;
  }
}

bool Test::Claim(int32_t* position) {
  if (Halted())
    return false;
  // The server list's lock goes first, as everywhere (then resultLock).
  std::lock_guard<std::recursive_mutex> servers(parent.serverListLock);
  std::lock_guard<std::mutex> lock(parent.resultLock);
  // Looked at again under the lock: a "Stop" between the two looks resets srv to 0.
  if (!CurrentLocked() || parent.halt.load())
    return false;
  const int32_t i = parent.srv.fetch_add(1);
  if (i < 0 || i >= parent.m.load())
    return false;
  const auto index = static_cast<size_t>(i);
  if (index >= parent.sv.size())
    return false;
  sr = parent.sv[index];
  // The row is emptied first, so nothing an earlier probe left there is shown for this server.
  if (parent.mem.size() <= index)
    parent.mem.resize(index + 1);
  parent.mem[index] = EmptyResultRow(run_->groups.size());
  *position = i;
  return true;
}

ProbeResult Test::Probe() {
  LineConnection connection;
  {
    std::lock_guard<std::mutex> lock(connection_mutex_);
    connection_ = &connection;
    if (quit_.load())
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
class ReportLocks {
 public:
  explicit ReportLocks(Quorvane& window)
      : servers_(window.serverListLock), results_(window.resultLock) {}

 private:
  std::lock_guard<std::recursive_mutex> servers_;  // first: the server list
  std::lock_guard<std::mutex> results_;            // then sf, mem, srv, don
};

}  // namespace

bool Test::HoldsHostLocked(int32_t position) const {
  const auto index = static_cast<size_t>(position);
  return position < parent.m.load() && index < parent.sv.size() && parent.sv[index] == sr;
}

bool Test::Report(int32_t position, const ProbeResult& result) {
  switch (result.outcome) {
    case ProbeOutcome::kAnswered: {
      const std::string log_line = sr + "   found " + std::to_string(result.found) + " newsgroups";
      if (result.found == 0) {
        const ReportLocks locks(parent);
        return StoreRowLocked(position, result.row) && LogMarkAndCountLocked(position, log_line, 0);
      }
      {
        const ReportLocks locks(parent);
        if (!StoreRowLocked(position, result.row) || parent.halt.load())
          return false;
      }
      std::vector<BlockLine> block = ResultBlock(sr, result.row, run_->groups);
      std::lock_guard<std::mutex> append(parent.print);
      const ReportLocks locks(parent);
      if (!CurrentLocked())
        return false;
      AppendBlockLocked(std::move(block));
      return LogMarkAndCountLocked(position, log_line, 0);
    }
    case ProbeOutcome::kRefused: {
      const ReportLocks locks(parent);
      return CurrentLocked() &&
             LogMarkAndCountLocked(position, sr + "   " + result.greeting_text, 1);
    }
    case ProbeOutcome::kUnreadableGreeting: {
      const ReportLocks locks(parent);
      return CurrentLocked() && LogMarkAndCountLocked(position, sr + "   unreadable greeting", 1);
    }
    case ProbeOutcome::kFailed: {
      const ReportLocks locks(parent);
      // The cells learned before the failure stay; a failure after "Stop" is not logged.
      return StoreRowLocked(position, result.row) && !parent.halt.load() &&
             LogMarkAndCountLocked(position, sr + "   server not found", 1);
    }
    case ProbeOutcome::kHalted:
      return false;
  }
  return false;
}

bool Test::StoreRowLocked(int32_t position, const ResultRow& row) {
  if (!CurrentLocked())
    return false;
  // "Del" on the server list may have moved another server to this position since the claim:
  // its row is not this probe's to write.
  if (!HoldsHostLocked(position))
    return true;
  const auto index = static_cast<size_t>(position);
  if (parent.mem.size() <= index)
    parent.mem.resize(index + 1);
  parent.mem[index] = row;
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

bool Test::LogMarkAndCountLocked(int32_t position, const std::string& log_line, int32_t mark) {
  parent.list6.Append(log_line);
  const auto index = static_cast<size_t>(position);
  // A mark for another server (moved here by "Del") would make pruning drop the wrong one.
  if (HoldsHostLocked(position)) {
    if (parent.sf.size() <= index)
      parent.sf.resize(index + 1, 0);
    parent.sf[index] = mark;
  }
  const int32_t counted = parent.don.fetch_add(1) + 1;
  if (parent.halt.load())
    return false;
  const int32_t left = parent.m.load() - counted;
  parent.label29.SetText(std::to_string(left) + " servers left to test");
  if (left != 0)
    return true;
  parent.halt.store(true);
  parent.label29.SetText("Stopped ");
  parent.srv.store(0);
  return false;
}

}  // namespace orvandel
