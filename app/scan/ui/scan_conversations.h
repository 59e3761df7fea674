// The conversations of one scan of the window, on the conversation engine: servers of the server
// list are claimed in its order through the scan's state, each probed as a coroutine on the
// engine's loops, and every finished probe is handed to the GUI thread through one queue. The
// GUI thread reports it as the scan defines (the row, a block in the results, a line in the
// server log, the mark, the count, the servers left in the status label), so the scan's lists
// and labels are written there alone.
//
// "Halted" is looked at only at the points the scan defines: before each claim, right after
// connecting, before a block is appended, before a failed server is logged, and after a server
// is counted. "Del" may move the probed entry up or take it out meanwhile: the mark, row and
// count go to the entry wherever it now stands, and an entry taken out gets nothing.
//
// The conversations start once the history's banned list has been read, off the GUI thread
// (HistoryJobs). A banned entry is claimed in its turn but never asked: it is logged as banned,
// gets no mark, row, block or history record, and leaves the servers left to test, so that the
// scan completes when every other server has been tested.
#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/base/mutex.h"
#include "app/base/sinks.h"
#include "app/net/conversation_engine.h"
#include "app/scan/probe.h"
#include "app/scan/scan_run.h"
#include "app/scan/server_details.h"
#include "app/scan/ui/scan_history_log.h"
#include "app/scan/ui/scan_state.h"
#include "app/servers/ui/server_list.h"

namespace orvandel {

class ScanConversations {
 public:
  // Starts the conversations of `run`, at most `connections` at a time, once the banned list of
  // RecordInto's history is read (nothing is banned without one).
  // REQUIRES: on the GUI thread; `engine`, `servers`, `state`, `log`, `results` and `status`
  // outlive the conversations (the engine's end waits for them); `state` observes `servers`.
  ScanConversations(ConversationEngine& engine, std::shared_ptr<const ScanRun> run,
                    ServerList& servers, ScanState& state, LineSink& log, LineSink& results,
                    StatusSink& status, int32_t connections);
  // Ends the conversations; a probe that finishes later is not reported.
  ~ScanConversations();
  ScanConversations(const ScanConversations&) = delete;
  ScanConversations& operator=(const ScanConversations&) = delete;

  // "Stop": every connection ends now, not at its time-out; what was probed before is reported.
  // REQUIRES: the scan already stopped (ScanState::Stop).
  void AbortConnections();
  // A newer run or pruning made this run moot: nothing of it is reported any more.
  void Quit();
  // Whether no conversation runs and no finished probe waits to be reported. GUI thread.
  bool Idle() const;
  // Keeps each server reported in `history`, written once the scan is over (or the
  // conversations end), and keeps the servers its banned list names out of the scan: the
  // conversations start once the list is read (at once when the file does not exist yet).
  // GUI thread, right after the constructor.
  void RecordInto(std::unique_ptr<ScanHistoryLog> history);
  // Hands each server reported to `details` too (as the history keeps it), and tells it when
  // the scan is over. GUI thread, before any probe is reported; `details` outlives this.
  void ReportInto(ServerDetails& details) { details_ = &details; }

 private:
  // A server claimed: its table entry's key, its line as listed, where it stood then.
  struct Claimed {
    uint64_t key = 0;
    std::string host;
    size_t position = 0;
    bool banned = false;  // never asked: reported as banned
  };
  // What the loops share with the GUI thread.
  struct Shared;

  // Reports every probe that has finished, once the conversations have started. GUI thread.
  void ReportFinished();
  // Reads the banned list off the GUI thread, or starts the conversations once it is read.
  // Returns whether they have started. GUI thread.
  bool StartOnceBansRead();
  // Starts the conversations on the engine. GUI thread, once.
  void StartBatch();
  // Logs a banned entry as banned and takes it out of the servers left to test.
  void ReportBanned(Claimed claimed);
  // Reports one probe of `claimed` (its position kept up to date), as the scan's rule says.
  void Report(Claimed& claimed, const ProbeResult& result);
  // Whether the scan still runs this run; ScanState's lock held.
  bool CurrentLocked() const REQUIRES(state_.mutex());
  // Finds the claimed entry in the table (entries only move up) and keeps its position; false
  // when it has been taken out.
  bool LocateLocked(Claimed& claimed) REQUIRES(servers_.mutex());
  // Stores the probe's row where the entry stands now; false when the run is not current.
  bool StoreRowLocked(Claimed& claimed, const ResultRow& row)
      REQUIRES(servers_.mutex(), state_.mutex());
  // Logs, marks and counts the entry where it stands now. REQUIRES: the run current.
  void LogMarkAndCountLocked(Claimed& claimed, const std::string& log_line, int32_t mark)
      REQUIRES(servers_.mutex(), state_.mutex());
  static std::string LogLine(const std::string& host, const ProbeResult& result);

  const std::shared_ptr<const ScanRun> run_;  // the scan these conversations belong to
  ServerList& servers_;                       // the server list whose entries they probe
  ScanState& state_;                          // the scan's marks, rows and counts
  LineSink& log_;                             // the server log list box
  LineSink& results_;                         // the results list box
  StatusSink& status_;                        // the scan status label
  // Started from the loops by name, with no data of ours, whenever probes wait to be reported;
  // it reports them on the GUI thread.
  QTimer report_timer_;
  std::shared_ptr<Shared> shared_;            // the claims and the queue of finished probes
  ConversationEngine& engine_;                // where the conversations run
  ConversationBatch::Claim claim_;            // the next server, until the batch takes it
  ConversationBatch::Body probe_;             // a server's conversation, until the batch takes it
  BatchLimits limits_;                        // of the batch
  bool bans_asked_ = false;                   // the banned list is being read
  std::shared_ptr<ConversationBatch> batch_;  // the conversations on the engine; null until started
  std::unique_ptr<ScanHistoryLog> history_;   // where the scan is recorded; may be null
  ServerDetails* details_ = nullptr;          // the Server Details table's rows; may be null
  bool over_told_ = false;                    // `details_` was told the scan is over
  size_t reported_ = 0;                       // finished probes taken by the GUI thread
};

}  // namespace orvandel
