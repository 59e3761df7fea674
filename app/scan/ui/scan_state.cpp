#include "app/scan/ui/scan_state.h"

#include <algorithm>
#include <utility>

namespace orvandel {

ScanState::ScanState(ServerList& servers, StatusSink& status) : servers_(servers), status_(status) {
  servers_.SetObserver(this);
}

ScanState::~ScanState() {
  servers_.SetObserver(nullptr);
}

ScanState::Run ScanState::Start(std::vector<std::string> groups) {
  {
    MutexLock lock(mutex_);
    halted_.store(true);  // conversations of a scan still running end at their next look
  }
  MutexLock servers(servers_.mutex());
  // Conversations of an earlier run claim nothing meanwhile: a claim takes the server list's lock
  // first. The observer (this state) is told every entry leaves.
  servers_.TakeListBoxLinesLocked();
  MutexLock lock(mutex_);
  // A new run: conversations still busy with the earlier one write nothing from now on.
  const Run run = runs_.Start(mutex_);
  const auto count = static_cast<size_t>(servers_.Count());
  marks_.assign(count, 0);
  // Rows of an earlier scan belong to whatever server and newsgroups stood there then: a report
  // after this scan shows only servers it probed.
  rows_.assign(count, EmptyResultRow(groups.size()));
  wanted_groups_ = std::move(groups);
  status_.SetText("Searching... ");
  progress_.Restart();
  return run;
}

void ScanState::Resume() {
  MutexLock lock(mutex_);
  halted_.store(false);
}

void ScanState::ShowTesting(Run run) {
  MutexLock lock(mutex_);
  // A report that already completed the scan has the last word on the label.
  if (!halted_.load() && runs_.IsCurrentLocked(run, mutex_))
    status_.SetText("Testing " + std::to_string(servers_.Count()) + " servers");
}

void ScanState::Stop() {
  MutexLock lock(mutex_);
  halted_.store(true);
  status_.SetText("Stopped ");
  progress_.RewindClaims();
}

PruneResult ScanState::PruneUnresponsive() {
  PruneResult pruned;
  MutexLock servers(servers_.mutex());
  {
    MutexLock lock(mutex_);
    // Positions change: probes still finishing the stopped scan must not write by old positions.
    runs_.Outdate(mutex_);
    const std::vector<std::string> hosts = servers_.EntriesLocked();
    pruned = orvandel::PruneUnresponsive(hosts, static_cast<int32_t>(hosts.size()), marks_, rows_);
    marks_.assign(pruned.kept.size(), 0);
    rows_ = std::move(pruned.kept_rows);
  }
  // Tells this state (under mutex_) that the entries change.
  servers_.ReplaceLocked(pruned.kept);
  return pruned;
}

std::vector<ResultRow> ScanState::Rows() {
  MutexLock lock(mutex_);
  const size_t count = std::min(rows_.size(), static_cast<size_t>(std::max(0, servers_.Count())));
  return std::vector<ResultRow>(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(count));
}

std::vector<std::string> ScanState::WantedGroups() {
  MutexLock lock(mutex_);
  return wanted_groups_;
}

std::optional<std::string> ScanState::AddressOfLine(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= result_addresses_.size())
    return std::nullopt;
  return result_addresses_[static_cast<size_t>(index)];
}

void ScanState::ForgetResultLines() {
  result_addresses_.clear();
}

std::optional<size_t> ScanState::NextPositionLocked(Run run) const {
  if (!runs_.IsCurrentLocked(run, mutex_) || halted_.load())
    return std::nullopt;
  return progress_.next();
}

void ScanState::ClaimLocked(size_t position) {
  progress_.Claimed();
  if (rows_.size() <= position)
    rows_.resize(position + 1);
  rows_[position] = EmptyResultRow(wanted_groups_.size());
}

void ScanState::StoreRowLocked(size_t position, ResultRow row) {
  if (rows_.size() <= position)
    rows_.resize(position + 1);
  rows_[position] = std::move(row);
}

int32_t ScanState::MarkAndCountLocked(size_t position, int32_t mark) {
  if (marks_.size() <= position)
    marks_.resize(position + 1, 0);
  marks_[position] = mark;
  progress_.Count(position);
  return servers_.Count() - progress_.counted();
}

bool ScanState::CompleteIfDoneLocked() {
  if (!RunsLocked() || servers_.Count() - progress_.counted() != 0)
    return false;
  halted_.store(true);
  status_.SetText("Stopped ");
  progress_.RewindClaims();
  return true;
}

void ScanState::AppendBlock(std::vector<BlockLine> block, LineSink& results) {
  std::vector<std::string> texts;
  texts.reserve(block.size());
  for (BlockLine& line : block) {
    result_addresses_.push_back(std::move(line.address));
    texts.push_back(std::move(line.text));
  }
  // The whole block in one change, so the widget takes it in one insertion.
  results.AppendMany(std::move(texts));
}

// Each observer call runs with the server list's mutex held and takes mutex_ after it, the lock
// order.
void ScanState::EntryLeaving(size_t position) {
  MutexLock lock(mutex_);
  progress_.EntryLeaving(position);
  auto erase = [position](auto& per_position) {
    if (position < per_position.size())
      per_position.erase(per_position.begin() + static_cast<std::ptrdiff_t>(position));
  };
  erase(marks_);
  erase(rows_);
}

void ScanState::AllEntriesLeaving() {
  MutexLock lock(mutex_);
  progress_.Restart();
}

void ScanState::ListChanged(int32_t /*count*/) {
  servers_.mutex().AssertHeld();  // observers are called under it
  MutexLock lock(mutex_);
  CompleteIfDoneLocked();
}

}  // namespace orvandel
