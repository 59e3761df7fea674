// What a scan keeps while it runs and after: the unresponsive mark and the result row of each
// server position, the count of servers tested, the run whose conversations may still write, and
// the address each results line opens.
//
// Lock order of the scan and the server list (the compiler checks it: ACQUIRED_AFTER below,
// scripts/thread-safety):
//   1. the server list's mutex (ServerList::mutex()): entries, count, keys, duplicate index, every
//      change of the server list box.
//   2. mutex_: marks, rows, the count of servers tested, the next position, halted, the run, and
//      every write of the scan status label.
// Nothing else is taken while either is held, except these leaves (always innermost): the word
// search's and discovery's locks, the scan conversations' queue, and the internals of list
// boxes, labels and the worker set. No lock is held during a probe's conversation.
//
// Claims are made on the conversation engine's loops; every report, and the results lines with
// their addresses, are the GUI thread's (ScanConversations). Every claim and write happens under
// mutex_ and only while the run is still current, so a conversation of an earlier scan (or of a
// scan that pruning has since renumbered) never touches a newer one. Each public method says
// which locks it takes or needs.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/base/mutex.h"
#include "app/base/run_generation.h"
#include "app/base/sinks.h"
#include "app/base/thread_annotations.h"
#include "app/scan/result_block.h"
#include "app/scan/result_row.h"
#include "app/scan/scan_progress.h"
#include "app/scan/server_pruning.h"
#include "app/servers/ui/server_list.h"
#include "app/widgets/list_lines.h"

namespace orvandel {

class ScanState final : public ServerListObserver {
 public:
  using Run = RunGeneration::Run;

  // Registers as `servers`' observer until it goes.
  // REQUIRES: `servers` and `status` (the scan status label) outlive the state.
  ScanState(ServerList& servers, StatusSink& status);
  ~ScanState() override;
  ScanState(const ScanState&) = delete;
  ScanState& operator=(const ScanState&) = delete;

  Mutex& mutex() RETURN_CAPABILITY(mutex_) { return mutex_; }
  // The mutex of the server list the scan walks (first in the lock order).
  Mutex& server_list_mutex() RETURN_CAPABILITY(servers_.mutex()) { return servers_.mutex(); }

  // ---- the page's commands (GUI thread) ----
  // "Start", first step: the running scan's conversations end at their next look; the server
  // list box's lines become the entries (the box is left as it is); a new run begins, every mark 0
  // and every row empty with a cell for each of `groups`; the label reads "Searching... ". The
  // run's conversations claim nothing until Resume.
  Run Start(std::vector<std::string> groups) EXCLUDES(servers_.mutex(), mutex_);
  // "Start", once the earlier conversations are told to end: the new run's may claim servers.
  void Resume() EXCLUDES(mutex_);
  // "Start", last step: the label reads "Testing N servers", unless a report of `run` has
  // completed it meanwhile or a newer run began.
  void ShowTesting(Run run) EXCLUDES(mutex_);
  // "Stop": claims end, the label reads "Stopped ".
  void Stop() EXCLUDES(mutex_);
  // Drops the servers marked unresponsive from the server list; the others keep their order and
  // rows, every mark becomes 0, and nothing of an earlier run writes by the old positions.
  // REQUIRES: Halted().
  PruneResult PruneUnresponsive() EXCLUDES(servers_.mutex(), mutex_);

  // Whether no scan runs: the last one completed or was stopped. False from start-up until the
  // first stop. Without a lock: a moment ago.
  bool Halted() const { return halted_.load(); }
  // The rows of the servers listed now, in order.
  std::vector<ResultRow> Rows() EXCLUDES(mutex_);
  // The wanted newsgroups the last "Start" copied (the rows' group cells).
  std::vector<std::string> WantedGroups() EXCLUDES(mutex_);

  // The results lines (a block per server tested) and the log's, which the page's list boxes
  // show and the exports read. Any thread.
  ListLines& results() { return results_lines_; }
  ListLines& log() { return log_lines_; }

  // The address results line `index` opens, or nothing when there is no such line.
  std::optional<std::string> AddressOfLine(int index) const;
  // "Clear": the results lines are gone. REQUIRES: results() emptied in the same step.
  void ForgetResultLines();

  // ---- for the scan's conversations (claims) and its reports (GUI thread) ----
  // Whether a conversation of `run` must stop: halted or a newer run. Without a lock, only for
  // stopping early: a write decided on this alone may land in a newer run.
  bool LooksStopped(Run run) const { return halted_.load() || !runs_.LooksCurrent(run); }
  bool IsCurrentLocked(Run run) const REQUIRES(mutex_) {
    return runs_.IsCurrentLocked(run, mutex_);
  }
  // The position a conversation of `run` claims next; nothing when halted or not current. Raised
  // only by ClaimLocked, so it never passes the server list's count.
  std::optional<size_t> NextPositionLocked(Run run) const REQUIRES(mutex_);
  // A conversation takes `position` (NextPositionLocked, an entry there): the next claim takes the
  // one after it, and its row is emptied so nothing an earlier probe left there is shown.
  void ClaimLocked(size_t position) REQUIRES(mutex_);
  void StoreRowLocked(size_t position, ResultRow row) REQUIRES(mutex_);
  // Marks `position` and counts it as tested; returns how many servers are left to test.
  // The server list's mutex too, so that its count is exact.
  int32_t MarkAndCountLocked(size_t position, int32_t mark) REQUIRES(servers_.mutex(), mutex_);
  // Completes the running scan when no server is left to test: halted, "Stopped ", claims start
  // over. Returns whether it completed the scan. The server list's mutex too, so that its count
  // is exact.
  bool CompleteIfDoneLocked() REQUIRES(servers_.mutex(), mutex_);
  // Appends `block` to `results` in one change and keeps each line's address. GUI thread.
  void AppendBlock(std::vector<BlockLine> block, LineSink& results);

  // ---- ServerListObserver: called with the server list's mutex held ----
  void EntryLeaving(size_t position) override EXCLUDES(mutex_);
  void AllEntriesLeaving() override EXCLUDES(mutex_);
  void ListChanged(int32_t count) override EXCLUDES(mutex_);

 private:
  // Whether a scan runs: one has been started and has not been stopped or completed.
  bool RunsLocked() const REQUIRES(mutex_) { return runs_.AnyStarted() && !halted_.load(); }

  ServerList& servers_;  // the list whose positions the scan walks
  StatusSink& status_;   // the scan status label
  // After the server list's mutex in the lock order.
  Mutex mutex_ ACQUIRED_AFTER(servers_.mutex());
  RunGeneration runs_;  // the newest run; started and outdated under mutex_
  // No scan runs (see Halted). Written under mutex_; read without it to stop early.
  std::atomic<bool> halted_{false};
  ScanProgress progress_ GUARDED_BY(mutex_);                   // claims and counts of the run
  std::vector<int32_t> marks_ GUARDED_BY(mutex_);              // per position: 1 unresponsive
  std::vector<ResultRow> rows_ GUARDED_BY(mutex_);             // per position: the result row
  std::vector<std::string> wanted_groups_ GUARDED_BY(mutex_);  // copied at "Start"
  // Per results line since the last "Clear": the address it opens. GUI thread only.
  std::vector<std::string> result_addresses_;
  ListLines results_lines_;  // the results, appended only on the GUI thread (AppendBlock)
  ListLines log_lines_;      // the scan's log
};

}  // namespace orvandel
