// The probe worker: claims servers of the server list one after the other, probes each, and
// reports what it learned: the result row, mark and count to the scan's state, a block to the
// results lines, a line to the server log, the servers left to the scan status label. It is
// handed these, never the window.
//
// Every claim and every write into the scan's state happens under its lock and only while this
// worker's run is still current (the locks and their order: app/scan/ui/scan_state.h). Within
// its run, "halted" is looked at only at the points the scan defines: before each claim, right
// after connecting, before taking the append lock, before logging a failed server, and after
// counting a server. "Del" may move the probed entry up or take it out meanwhile: the mark, row
// and count go to the entry wherever it now stands, and an entry taken out gets nothing (no
// block, log line or count).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base/mutex.h"
#include "app/base/sinks.h"
#include "app/base/worker.h"
#include "app/io/line_connection.h"
#include "app/scan/probe.h"
#include "app/scan/result_block.h"
#include "app/scan/scan_run.h"
#include "app/scan/ui/scan_state.h"
#include "app/servers/ui/server_list.h"

namespace orvandel {

class ProbeWorker : public Worker {
 public:
  // Starts the worker at once; returns immediately. Throws std::system_error when the system
  // refuses it a thread.
  // REQUIRES: `servers`, `state`, `log`, `results` and `status` outlive the worker (the window's
  // WorkerSet joins it first); `state` observes `servers`.
  ProbeWorker(std::shared_ptr<const ScanRun> run, ServerList& servers, ScanState& state,
              LineSink& log, LineSink& results, StatusSink& status);
  ~ProbeWorker() override = default;
  ProbeWorker(const ProbeWorker&) = delete;
  ProbeWorker& operator=(const ProbeWorker&) = delete;

  // Ends the worker promptly: aborts the connection in use.
  void RequestQuit() override EXCLUDES(connection_mutex_);
  // "Stop": aborts the connection in use and every later one, so the probe in hand fails at once
  // instead of waiting for its server; the worker then ends at its next look at "halted".
  // REQUIRES: the scan already stopped (ScanState::Stop).
  void AbortConnection() EXCLUDES(connection_mutex_);
  bool Finished() const override { return thread_.finished(); }

 private:
  void run();
  // Whether this worker must stop: halted, a newer run, or a quit request.
  bool Halted() const;
  // Whether the scan still runs this worker's run.
  bool CurrentLocked() const REQUIRES(state_.mutex());
  // Takes the next server position: its host into host_, the entry's key and position into
  // key_ and position_; false when the worker ends (halted, a newer run, or no server left).
  bool Claim();
  // Probes the claimed entry, read as a server entry with the run's port for entries that name
  // none: over TLS where the entry says so.
  ProbeResult Probe() EXCLUDES(connection_mutex_);
  // The server log's line for `result`: the entry, then what became of it.
  std::string LogLine(const ProbeResult& result) const;
  // Reports the probe (row, block, log line, mark) and counts the server.
  // Returns false when the worker ends here: halted, a newer run, or the scan complete.
  bool Report(const ProbeResult& result);
  // Finds the claimed entry in the table (entries only move up) and keeps its position in
  // position_; false when it has been taken out.
  bool LocateLocked() REQUIRES(servers_.mutex());
  // Stores the probe's row where the entry stands now; false when the run is not current.
  bool StoreRowLocked(const ResultRow& row) REQUIRES(servers_.mutex(), state_.mutex());
  // Logs, marks and counts the entry where it stands now. REQUIRES: the run current.
  bool LogMarkAndCountLocked(const std::string& log_line, int32_t mark)
      REQUIRES(servers_.mutex(), state_.mutex());

  const std::shared_ptr<const ScanRun> run_;  // the scan this worker belongs to
  ServerList& servers_;                       // the server list whose entries it probes
  ScanState& state_;                          // the scan's marks, rows and counts
  LineSink& log_;                             // the server log list box
  LineSink& results_;                         // the results list box
  StatusSink& status_;                        // the scan status label
  std::string host_;                          // the entry being probed, as listed
  uint64_t key_ = 0;                          // the key of its table entry
  size_t position_ = 0;                       // where that entry stood when last looked at
  std::atomic<bool> quit_{false};             // RequestQuit was called
  Mutex connection_mutex_;                    // guards abort_, connection_; no scan lock held
  bool abort_ GUARDED_BY(connection_mutex_) = false;  // AbortConnection was called
  // The probe's connection while one is in use.
  LineConnection* connection_ GUARDED_BY(connection_mutex_) = nullptr;
  WorkerThread thread_;  // last: joins before the fields above go
};

}  // namespace orvandel
