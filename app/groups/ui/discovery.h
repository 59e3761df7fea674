// The new-newsgroup discovery of the Update groups dialog: the current run, the claims of its
// workers on the server list, how many servers are being asked and have finished, the end mark,
// the copies of the days and timeout fields the workers read, and the run's workers.
//
// Each "Find groups" starts a run of `runs_`. A worker claims, counts, lists names and shows
// progress only under `mutex_` and only while its run is current and not ended, so a worker of an
// earlier run that still waits on a server takes no part in a newer one, and once Stop has
// returned no worker adds a name or a status. `mutex_` is a leaf: nothing else is taken while it
// is held, but the lists' and labels' own locks inside their calls.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/base/mutex.h"
#include "app/base/run_generation.h"
#include "app/base/sinks.h"
#include "app/base/thread_annotations.h"
#include "app/base/worker.h"
#include "app/widgets/list_box.h"

namespace orvandel {

class DiscoveryWorker;

class Discovery {
 public:
  using Run = RunGeneration::Run;

  // `servers` is the server list, one host a line; `new_groups` the new-groups list box;
  // `status` the dialog's status label; `nntp_port` the port of every news server.
  // REQUIRES: all of them outlive every run (the window joins its workers before its controls
  // go).
  Discovery(const LineSource& servers, ListBox& new_groups, StatusSink& status, WorkerSet& workers,
            uint16_t nntp_port);
  Discovery(const Discovery&) = delete;
  Discovery& operator=(const Discovery&) = delete;

  // ---- GUI thread ----
  // Starts a run: empties the new-groups list, shows "Connecting..", takes the days and timeout
  // texts, ends the earlier run's workers and starts as many workers as `connections_text` says
  // (none when it is no number), at most one per server line. When the system refuses a worker
  // a thread, the run ends as Stop ends it and the std::system_error is thrown on.
  void Start(const std::string& days_text, const std::string& timeout_text,
             const std::string& connections_text) EXCLUDES(mutex_);
  // Ends the run: the names listed stay, every connection of the run ends at once, "Stoped".
  void Stop() EXCLUDES(mutex_);
  // The days and timeout fields as they change; the workers read these copies.
  void KeepDaysText(std::string text) EXCLUDES(mutex_);
  void KeepTimeoutText(std::string text) EXCLUDES(mutex_);

  // ---- for its workers, any thread ----
  // The fields as the workers read them: decimal whole numbers, or nothing.
  std::optional<int32_t> DaysBack() EXCLUDES(mutex_);
  std::optional<int32_t> TimeoutSeconds() EXCLUDES(mutex_);
  // The lock a worker holds for each claim, count, name and status.
  Mutex& mutex() RETURN_CAPABILITY(mutex_) { return mutex_; }
  // Whether run `run` goes on: current and not ended.
  bool GoesOnLocked(Run run) const REQUIRES(mutex_);
  // The host of the next server line for a worker of `run`, counted as being asked; nothing
  // when the run is over. Once the list has run out the run ends, but only when no server is
  // being asked any more: a worker still reading a listing lists every name its server sends.
  std::optional<std::string> ClaimLocked(Run run) REQUIRES(mutex_);
  // Counts a claimed server as finished, when `run` is still current. Returns whether progress
  // is to be shown (the run goes on).
  bool FinishLocked(Run run) REQUIRES(mutex_);
  // "Servers left N Newsgroups found: N", from the servers not finished yet and the names in the
  // new-groups list now.
  std::string ProgressTextLocked() const REQUIRES(mutex_);

 private:
  // Ends every worker of the current run at once (their connections are aborted) and forgets
  // them.
  void EndWorkers();

  const LineSource& servers_;  // the server list the workers claim lines of
  ListBox& new_groups_;        // emptied at each start, filled by the workers
  StatusSink& status_;         // "Connecting..", progress, "Stoped"
  WorkerSet& all_workers_;     // owns every worker started
  const uint16_t nntp_port_;   // port of every news server

  Mutex mutex_;                                  // one step for every change of a run
  RunGeneration runs_;                           // the current run; started under mutex_
  bool ended_ GUARDED_BY(mutex_) = false;        // the run was stopped or has run out
  int32_t next_line_ GUARDED_BY(mutex_) = 0;     // the server line the next claim takes
  int32_t asking_ GUARDED_BY(mutex_) = 0;        // servers claimed and not finished yet
  int32_t finished_ GUARDED_BY(mutex_) = 0;      // servers finished in the current run
  std::string days_text_ GUARDED_BY(mutex_);     // the days field as the workers read it
  std::string timeout_text_ GUARDED_BY(mutex_);  // the timeout field as the workers read it
  // The workers of the current run, which Stop and a newer run end at once instead of letting
  // them wait for a server. GUI thread only.
  std::vector<std::weak_ptr<DiscoveryWorker>> workers_;
};

}  // namespace orvandel
