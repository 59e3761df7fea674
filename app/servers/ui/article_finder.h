// The finder of servers in articles: the current run, the names found in it with their marks,
// and the run's worker, which reads the Path headers of the root server's groups.
//
// Each "Find" starts a run of `runs_`. The worker lists names and shows progress only under
// `mutex_` and only while its run goes on (current and not stopped), so a worker of an earlier
// run that still waits on its server takes no part in a newer one, and once Stop has returned no
// worker adds a name or a status. `mutex_` is a leaf: nothing else is taken while it is held but
// the sinks' own locks inside their calls.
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
#include "app/history/banned_servers.h"
#include "app/io/server_entry.h"
#include "app/servers/path_servers.h"
#include "app/servers/ui/server_list.h"

namespace orvandel {

class ArticleFinderWorker;

// The list of names found as the finder writes it: appended to as names come, replaced when
// their marks change. Thread-safe, as every sink.
class NameListSink : public LineSink {
 public:
  virtual void Replace(std::vector<std::string> lines) = 0;
};

// What one "Find" reads.
struct ArticleSearch {
  std::string root_entry;           // the root server as the user wrote it
  ServerEntry root;                 // how it reads
  std::vector<std::string> groups;  // the newsgroups, read in order
  int64_t articles = 500;           // the newest articles read per group
  int64_t read_timeout_ms = 10000;  // as the scan's and the discovery's server time-out
  std::vector<std::string> listed;  // the server list's entries at the start
  std::string history_file;         // holds the banned list; empty: nothing is banned
};

class ArticleFinder {
 public:
  using Run = RunGeneration::Run;

  // Its workers' threads are made through `threads`.
  // REQUIRES: `names`, `status` and `threads` outlive the finder, which ends and joins its
  // workers when it goes.
  ArticleFinder(NameListSink& names, StatusSink& status, ThreadStarter& threads);
  ~ArticleFinder();
  ArticleFinder(const ArticleFinder&) = delete;
  ArticleFinder& operator=(const ArticleFinder&) = delete;

  // ---- GUI thread ----
  // Starts a run: the names of the earlier run go, "Connecting..", the earlier run's connection
  // ends at once, and a worker reads `search`. When the system refuses the worker a thread, the
  // run ends as Stop ends it and the std::system_error is thrown on.
  void Start(ArticleSearch search) EXCLUDES(mutex_);
  // Ends the run at once (its connection is aborted): the names listed stay, the status says
  // "Stopped" with what was read.
  void Stop() EXCLUDES(mutex_);
  // "Add to list": appends each name found that `servers` does not name yet (nor is the root),
  // each with the list's own duplicate test, as the web-page finder appends; the names' marks
  // then follow the list. A name the run's banned list holds is kept out, and the user told of
  // it (ServerList::TellBannedKeptOut). Returns how many were appended.
  int AddNewNamesTo(ServerList& servers) EXCLUDES(mutex_);
  // The names found in the newest run, without marks.
  std::vector<std::string> Names() EXCLUDES(mutex_);

  // ---- for its worker, any thread ----
  Mutex& mutex() RETURN_CAPABILITY(mutex_) { return mutex_; }
  // Whether run `run` goes on: current and not stopped.
  bool GoesOnLocked(Run run) const REQUIRES(mutex_);
  // Whether `run` looked current a moment ago, without the lock: for stopping early.
  bool LooksCurrent(Run run) const { return runs_.LooksCurrent(run); }
  // Lists `found` from the names not listed yet on (the collector's names keep their order),
  // marked with `root_identity` as the root's name in Paths; `articles_read` in all groups so
  // far. Then `status` shows `status_text`. Nothing when `run` does not go on.
  void FoundLocked(Run run, const std::vector<PathServer>& found,
                   const std::optional<std::string>& root_identity, int64_t articles_read,
                   const std::string& status_text) REQUIRES(mutex_);
  // Ends `run`, when it goes on: the status keeps the last text shown.
  void EndLocked(Run run) REQUIRES(mutex_);
  // The banned list `run`'s worker read as it started, before it listed any name.
  void KeepBannedLocked(Run run, BannedServers banned) REQUIRES(mutex_);

 private:
  // Marks the names against the root, `root_identity` and `listed` from now on; the list is
  // replaced when a name's mark changes.
  void RemarkLocked(const std::optional<std::string>& root_identity,
                    std::vector<std::string> listed) REQUIRES(mutex_);
  // Ends the current run's worker at once and forgets the finished ones. GUI thread only.
  void EndWorkers();

  NameListSink& names_list_;  // the names found, as shown
  StatusSink& status_;        // "Connecting..", progress, the end

  Mutex mutex_;                                         // one step for every change of a run
  RunGeneration runs_;                                  // the current run; started under mutex_
  bool over_ GUARDED_BY(mutex_) = false;                // the current run was stopped or has ended
  std::string root_entry_ GUARDED_BY(mutex_);           // the current run's root, as written
  std::vector<std::string> listed_ GUARDED_BY(mutex_);  // the list's entries the marks follow
  std::optional<std::string> root_identity_ GUARDED_BY(mutex_);  // the root's name in Paths
  std::unique_ptr<KnownServers> known_ GUARDED_BY(mutex_);       // the marks, of the three above
  std::vector<std::string> names_ GUARDED_BY(mutex_);  // the names found, in the order found
  std::vector<ServerMark> marks_ GUARDED_BY(mutex_);   // names_[i]'s mark as listed
  int64_t articles_read_ GUARDED_BY(mutex_) = 0;       // of the current run, in all groups
  BannedServers banned_ GUARDED_BY(mutex_);            // of the current run
  ThreadStarter& threads_;                             // makes each worker's thread

  // Every worker not yet seen finished; the last one is the current run's. GUI thread only.
  std::vector<std::unique_ptr<ArticleFinderWorker>> workers_;
};

}  // namespace orvandel
