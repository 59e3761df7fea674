// The new-newsgroup discovery of the Update groups dialog: the current run, its claims on the
// server list, how many servers are being asked and have finished, the end mark, the copies of
// the days and timeout fields the conversations read, and the run's conversations, which run on
// the window's conversation engine (AskForNewGroupsOn), "connections" of them at a time.
//
// Each "Find groups" starts a run of `runs_`. A conversation is claimed, counted, lists names and
// shows progress only under `mutex_` and only while its run is current and not ended, so one of
// an earlier run that still waits on a server takes no part in a newer one, and once Stop has
// returned none adds a name or a status. `mutex_` is a leaf: nothing else is taken while it is
// held, but the lists' and labels' own locks inside their calls.
//
// Once there is a history, a run's conversations start when its banned list has been read, off
// the GUI thread (HistoryJobs); a banned server is claimed in its turn and counted as finished
// but never asked.
#pragma once

#include <QTimer>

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
#include "app/net/shared_engine.h"
#include "app/widgets/list_box.h"

namespace orvandel {

class Discovery {
 public:
  using Run = RunGeneration::Run;

  // `servers` is the server list, one host a line; `new_groups` the new-groups list box;
  // `status` the dialog's status label; `engine` where the conversations run; `nntp_port` the
  // port of every news server; `history_file` holds the banned list (none when empty).
  // REQUIRES: all of them outlive every run (the window ends the engine's conversations before
  // its controls go); on the GUI thread.
  Discovery(const LineSource& servers, ListBox& new_groups, StatusSink& status,
            SharedEngine& engine, uint16_t nntp_port, std::string history_file = {});
  // A banned list still being read starts nothing.
  ~Discovery();
  Discovery(const Discovery&) = delete;
  Discovery& operator=(const Discovery&) = delete;

  // ---- GUI thread ----
  // Starts a run: empties the new-groups list, shows "Connecting..", takes the days and timeout
  // texts, ends the earlier run's conversations and asks as many servers at a time as
  // `connections_text` says (none when it is no number). Where the system gives the engine no
  // thread, the run ends as Stop ends it and a std::system_error is thrown with its reason.
  void Start(const std::string& days_text, const std::string& timeout_text,
             const std::string& connections_text) EXCLUDES(mutex_);
  // Ends the run: the names listed stay, every connection of the run ends at once, "Stoped".
  void Stop() EXCLUDES(mutex_);
  // The days and timeout fields as they change; the conversations read these copies.
  void KeepDaysText(std::string text) EXCLUDES(mutex_);
  void KeepTimeoutText(std::string text) EXCLUDES(mutex_);

  // Whether no conversation of the run goes on. GUI thread.
  bool Idle() const;

  // ---- for its conversations, any thread ----
  // The fields as the conversations read them: decimal whole numbers, or nothing.
  std::optional<int32_t> DaysBack() EXCLUDES(mutex_);
  std::optional<int32_t> TimeoutSeconds() EXCLUDES(mutex_);
  // The lock held for each claim, count, name and status.
  Mutex& mutex() RETURN_CAPABILITY(mutex_) { return mutex_; }
  // Whether run `run` goes on: current and not ended.
  bool GoesOnLocked(Run run) const REQUIRES(mutex_);
  // The host of the next server line for `run`, counted as being asked; nothing when the run is
  // over. Once the list has run out the run ends, but only when no server is being asked any
  // more: a conversation still reading a listing lists every name its server sends.
  std::optional<std::string> ClaimLocked(Run run) REQUIRES(mutex_);
  // Counts a claimed server as finished, when `run` is still current. Returns whether progress
  // is to be shown (the run goes on).
  bool FinishLocked(Run run) REQUIRES(mutex_);
  // "Servers left N Newsgroups found: N", from the servers not finished yet and the names in the
  // new-groups list now.
  std::string ProgressTextLocked() const REQUIRES(mutex_);

 private:
  class Listener;  // one conversation's answers to its questions
  // The banned list on its way from the thread that reads it to the GUI thread.
  struct BansOnTheWay {
    Mutex mutex;                                          // a leaf
    std::optional<BannedServers> read GUARDED_BY(mutex);  // once read
    QObject* receiver GUARDED_BY(mutex) = nullptr;        // null once the discovery has gone
  };

  // Starts the conversations of `run`, `count` at a time, on `engine`, `banned` kept out.
  void StartConversations(ConversationEngine& engine, Run run, int32_t count, BannedServers banned);
  // The banned list has been read: the run waiting for it starts, unless it ended meanwhile.
  void StartOnceBansRead();

  // Ends every conversation of the current run at once (their connections are aborted).
  void EndConversations();
  // The conversation with the server of line `host`, claimed for `run`.
  // REQUIRES: `host` outlives the coroutine.
  asio::awaitable<void> Ask(Run run, const std::string& host, AsyncLineConnection& connection);
  // Counts the server of `run` as finished and shows the progress.
  void FinishServer(Run run) EXCLUDES(mutex_);

  const LineSource& servers_;       // the server list whose lines are claimed
  ListBox& new_groups_;             // emptied at each start, filled by the conversations
  StatusSink& status_;              // "Connecting..", progress, "Stoped"
  SharedEngine& engine_;            // where the conversations run
  const uint16_t nntp_port_;        // port of every news server
  const std::string history_file_;  // holds the banned list; empty: nothing is banned

  Mutex mutex_;                                  // one step for every change of a run
  RunGeneration runs_;                           // the current run; started under mutex_
  bool ended_ GUARDED_BY(mutex_) = false;        // the run was stopped or has run out
  int32_t next_line_ GUARDED_BY(mutex_) = 0;     // the server line the next claim takes
  int32_t asking_ GUARDED_BY(mutex_) = 0;        // servers claimed and not finished yet
  int32_t finished_ GUARDED_BY(mutex_) = 0;      // servers finished in the current run
  std::string days_text_ GUARDED_BY(mutex_);     // the days field as the conversations read it
  std::string timeout_text_ GUARDED_BY(mutex_);  // the timeout field as they read it
  BannedServers banned_ GUARDED_BY(mutex_);      // the newest run's, never asked
  // A run waiting for its banned list, to start on the GUI thread once it is read.
  struct Waiting {
    ConversationEngine* engine = nullptr;
    Run run = RunGeneration::kNoRun;
    int32_t count = 0;
  };
  std::optional<Waiting> waiting_;                 // GUI thread only
  std::shared_ptr<BansOnTheWay> bans_on_the_way_;  // of the waiting run
  QTimer bans_read_timer_;  // started by name from the reading thread; fires on the GUI thread
  // The conversations of the current run, which Stop and a newer run end at once instead of
  // letting them wait for a server. GUI thread only.
  std::shared_ptr<ConversationBatch> batch_;
};

}  // namespace orvandel
