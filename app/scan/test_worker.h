// The probe worker: claims servers of the server table one after the other, probes each, and
// reports what it learned to the window (result row, mark, results block, log line, counts).
//
// Every claim and every write into the window's scan state happens under the window's
// resultLock and only while the window's scanGeneration is still this worker's run, so a worker
// of an earlier scan (or of a scan that pruning has since renumbered) never touches a newer one.
// Within its run, `halt` is looked at only at the points the scan defines: before each claim,
// right after connecting, before taking the append lock, before logging a failed server, and
// after counting a server.
//
// Locks, in the order they are taken: the append lock `print` (only to append a block), then
// the server list's mutex, then resultLock. No lock is held during the conversation. "Del" may move
// the probed entry up or take it out meanwhile: the mark, row and count go to the entry wherever it
// now stands, and an entry taken out gets nothing (no block, log line or count).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/io/line_connection.h"
#include "app/scan/probe.h"
#include "app/scan/result_block.h"
#include "app/scan/scan_run.h"
#include "app/servers/ui/server_list.h"
#include "app/shell/worker.h"

namespace orvandel {

class Quorvane;

class Test : public Worker {
 public:
  // Starts the worker at once; returns immediately. Throws std::system_error when the system
  // refuses it a thread.
  // REQUIRES: `parent` outlives the worker (the window's WorkerSet joins it first).
  Test(Quorvane& parent, std::shared_ptr<const ScanRun> run);
  ~Test() override = default;
  Test(const Test&) = delete;
  Test& operator=(const Test&) = delete;

  // Ends the worker promptly: aborts the connection in use.
  void RequestQuit() override;
  // "Stop": aborts the connection in use and every later one, so the probe in hand fails at once
  // instead of waiting for its server; the worker then ends at its next look at `halt`.
  // REQUIRES: `halt` already set.
  void AbortConnection();
  bool Finished() const override { return thread_.finished(); }

 private:
  void run();
  // Whether this worker must stop: `halt`, a newer run, or a quit request.
  bool Halted() const;
  // Whether the window still runs this worker's scan. REQUIRES: resultLock held.
  bool CurrentLocked() const;
  // Takes the next server position: its host into `sr`, the entry's key and position into
  // key_ and position_; false when the worker ends (halted, a newer run, or no server left).
  bool Claim();
  ProbeResult Probe();
  // Reports the probe (row, block, log line, mark) and counts the server.
  // Returns false when the worker ends here: halted, a newer run, or the scan complete.
  bool Report(const ProbeResult& result);
  // Finds the claimed entry in the table (entries only move up) and keeps its position in
  // position_; false when it has been taken out.
  bool LocateLocked() REQUIRES(servers_.mutex());
  // Each REQUIRES: also resultLock held, the run current; AppendBlockLocked also `print` (taken
  // before the other two).
  bool StoreRowLocked(const ResultRow& row) REQUIRES(servers_.mutex());  // false: not current
  void AppendBlockLocked(std::vector<BlockLine> block) REQUIRES(servers_.mutex());
  bool LogMarkAndCountLocked(const std::string& log_line, int32_t mark) REQUIRES(servers_.mutex());

  Quorvane& parent;                           // the window whose scan this is
  ServerList& servers_;                       // the window's server list, whose entries it probes
  const std::shared_ptr<const ScanRun> run_;  // the scan this worker belongs to
  std::string sr;                             // host of the server being probed
  uint64_t key_ = 0;                          // the key of its table entry
  size_t position_ = 0;                       // where that entry stood when last looked at
  std::atomic<bool> quit_{false};             // RequestQuit was called
  bool abort_ = false;                        // AbortConnection was called. Under connection_mutex_
  std::mutex connection_mutex_;               // guards connection_
  LineConnection* connection_ = nullptr;      // the probe's connection while one is in use
  WorkerThread thread_;                       // last: joins before the fields above go
};

}  // namespace orvandel
