#include "app/scan/ui/scan_conversations.h"

#include <QMetaObject>

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "app/history/banned_servers.h"
#include "app/history/history_jobs.h"
#include "app/history/now_seconds.h"
#include "app/io/server_entry.h"
#include "app/scan/probe_conversation.h"
#include "app/scan/result_block.h"

namespace orvandel {

// The claims and the finished probes, between the engine's loops and the GUI thread. Its lock
// is a leaf: taken last, after the server list's and the scan state's, and nothing under it.
struct ScanConversations::Shared {
  // Hands `result` of claim `claimed` over, and has the GUI thread report it.
  void Finish(size_t claimed_index, ProbeResult result) EXCLUDES(mutex) {
    MutexLock lock(mutex);
    finished.emplace_back(claimed_index, std::move(result));
    // One hand-over for every probe that finishes before the GUI thread takes them. A queued
    // call by name carries no data across threads (a queued functor's would be allocated here
    // and read there through Qt's lock, which ThreadSanitizer does not see).
    PostLocked();
  }

  // Hands over a banned entry's claim `claimed_index`, and has the GUI thread report it.
  void FinishBannedLocked(size_t claimed_index) REQUIRES(mutex) {
    finished.emplace_back(claimed_index, ProbeResult());
    PostLocked();
  }
  // Has the GUI thread look at the banned list, once it has been read.
  void BansRead(BannedServers read) EXCLUDES(mutex) {
    MutexLock lock(mutex);
    banned = std::move(read);
    bans_read = true;
    PostLocked();
  }
  void PostLocked() REQUIRES(mutex) {
    if (posted || receiver == nullptr)
      return;
    posted = true;
    QMetaObject::invokeMethod(receiver, "start", Qt::QueuedConnection);
  }

  Mutex mutex;                                    // guards what follows
  std::deque<Claimed> claimed GUARDED_BY(mutex);  // every claim of the run, by number
  BannedServers banned GUARDED_BY(mutex);         // read once, before the first claim
  bool bans_read GUARDED_BY(mutex) = false;       // `banned` holds the list
  std::vector<std::pair<size_t, ProbeResult>> finished GUARDED_BY(mutex);  // not yet reported
  bool posted GUARDED_BY(mutex) = false;  // a hand-over to the GUI thread is on its way
  // Where hand-overs go; null once the conversations' owner has gone.
  QObject* receiver GUARDED_BY(mutex) = nullptr;
  std::atomic<bool> quit{false};  // nothing of the run is reported any more
};

ScanConversations::ScanConversations(ConversationEngine& engine, std::shared_ptr<const ScanRun> run,
                                     ServerList& servers, ScanState& state, LineSink& log,
                                     LineSink& results, StatusSink& status, int32_t connections)
    : run_(std::move(run)),
      servers_(servers),
      state_(state),
      log_(log),
      results_(results),
      status_(status),
      shared_(std::make_shared<Shared>()),
      engine_(engine) {
  report_timer_.setSingleShot(true);
  report_timer_.setInterval(0);
  QObject::connect(&report_timer_, &QTimer::timeout, [this] { ReportFinished(); });
  {
    MutexLock lock(shared_->mutex);
    shared_->receiver = &report_timer_;
  }
  auto claim = [shared = shared_, run = run_, &servers, &state]() -> std::optional<size_t> {
    if (shared->quit.load() || state.LooksStopped(run->generation))
      return std::nullopt;
    // Every claim takes the server list's lock, then the scan's (the order of scan_state.h).
    MutexLock servers_lock(servers.mutex());
    MutexLock state_lock(state.mutex());
    // Looked at again under the lock: a "Stop" between the two looks rewinds the claims.
    if (shared->quit.load())
      return std::nullopt;
    for (;;) {
      const std::optional<size_t> position = state.NextPositionLocked(run->generation);
      if (!position)
        return std::nullopt;
      const std::optional<ServerList::Entry> entry = servers.EntryAtLocked(*position);
      if (!entry)  // no server left
        return std::nullopt;
      state.ClaimLocked(*position);
      MutexLock lock(shared->mutex);
      const bool banned = shared->banned.Holds(entry->host);
      shared->claimed.push_back(Claimed{entry->key, entry->host, *position, banned});
      if (!banned)
        return shared->claimed.size() - 1;
      // A banned entry is never asked: the GUI thread reports it, and the claim goes on.
      shared->FinishBannedLocked(shared->claimed.size() - 1);
    }
  };
  auto probe = [shared = shared_, run = run_, &state](
                   size_t claimed_index, AsyncLineConnection& connection) -> asio::awaitable<void> {
    std::string host;
    {
      MutexLock lock(shared->mutex);
      host = shared->claimed[claimed_index].host;
    }
    // Entries that name none of the servers an entry can name fail as an unknown host does.
    const std::optional<ServerEntry> server = ParseServerEntry(host, run->port);
    ProbeResult result;
    if (!server) {
      result = UnreadableEntryResult(run->groups.size());
    } else {
      ProbeRequest request = ProbeRequestFor(host, *server);
      request.read_timeout_ms = run->read_timeout_ms;
      request.groups = run->groups;
      HostLogin given = LoginForHost(run->logins, request.host);
      request.login = std::move(given.login);
      request.password_in_clear = given.in_clear;
      result = co_await ProbeOn(connection, request, [&shared, &run, &state] {
        return shared->quit.load() || state.LooksStopped(run->generation);
      });
    }
    shared->Finish(claimed_index, std::move(result));
  };
  claim_ = std::move(claim);
  probe_ = std::move(probe);
  limits_.conversations = connections;
  // Without conversations nothing is claimed, nor banned.
  if (connections <= 0) {
    StartBatch();
    return;
  }
  // RecordInto comes next, on this turn of the GUI thread's loop; without it the conversations
  // start on the next, nothing banned.
  report_timer_.start();
}

ScanConversations::~ScanConversations() {
  Quit();
  {
    MutexLock lock(shared_->mutex);
    shared_->receiver = nullptr;
  }
  if (history_)
    history_->Write();
}

void ScanConversations::RecordInto(std::unique_ptr<ScanHistoryLog> history) {
  history_ = std::move(history);
  if (batch_ || bans_asked_)
    return;
  bans_asked_ = true;
  // Before the first ban or scan there is no file, and nothing is banned: the conversations
  // start at once. Otherwise the list is read off the GUI thread.
  struct stat st {};
  const bool none = ::lstat(history_->path().c_str(), &st) != 0 && errno == ENOENT;
  const bool posted =
      !none && HistoryJobs::Shared().Post([shared = shared_, path = history_->path()] {
        shared->BansRead(ReadBannedServers(path));
      });
  if (!posted) {
    // Without a thread to read it on, the list is read here: a banned server is never asked.
    BannedServers banned = none ? BannedServers() : ReadBannedServers(history_->path());
    {
      MutexLock lock(shared_->mutex);
      shared_->banned = std::move(banned);
      shared_->bans_read = true;
    }
    StartBatch();
  }
}

void ScanConversations::StartBatch() {
  batch_ = engine_.Start(std::move(claim_), limits_, std::move(probe_), nullptr);
}

void ScanConversations::AbortConnections() {
  if (batch_)
    batch_->Stop();
}

void ScanConversations::Quit() {
  shared_->quit.store(true);
  if (batch_)
    batch_->Stop();
}

bool ScanConversations::Idle() const {
  // Before its start a scan is not idle, unless it will never start.
  if (!batch_ ? !shared_->quit.load() && !state_.Halted() : batch_->running() != 0)
    return false;
  MutexLock lock(shared_->mutex);
  return shared_->finished.empty() && !shared_->posted;
}

bool ScanConversations::StartOnceBansRead() {
  if (batch_)
    return true;
  bool bans_read = false;
  {
    // The next hand-over (the list read) starts the timer again.
    MutexLock lock(shared_->mutex);
    shared_->posted = false;
    bans_read = shared_->bans_read;
  }
  // A scan stopped or outdated before it started never starts.
  if (shared_->quit.load() || state_.LooksStopped(run_->generation))
    return false;
  // Without RecordInto nothing is banned.
  if (bans_asked_ && !bans_read)
    return false;
  bans_asked_ = true;
  StartBatch();
  return true;
}

void ScanConversations::ReportBanned(Claimed claimed) {
  MutexLock servers(servers_.mutex());
  MutexLock state(state_.mutex());
  if (!CurrentLocked())
    return;
  LogMarkAndCountLocked(claimed, claimed.host + "   banned", 0);
}

void ScanConversations::ReportFinished() {
  if (!StartOnceBansRead())
    return;
  std::vector<std::pair<size_t, ProbeResult>> finished;
  std::vector<Claimed> claimed;
  size_t claims = 0;
  {
    MutexLock lock(shared_->mutex);
    finished.swap(shared_->finished);
    shared_->posted = false;
    for (const auto& [index, result] : finished)
      claimed.push_back(shared_->claimed[index]);
    claims = shared_->claimed.size();
  }
  {
    // Every probe waiting is reported in this one pass: the list boxes show the pass's lines
    // and the details table its rows at its end, each in one change, not one per server.
    const ShowingHeld log_held(log_);
    const ShowingHeld results_held(results_);
    std::optional<ServerDetails::TellingHeld> details_held;
    if (details_)
      details_held.emplace(*details_);
    for (size_t k = 0; k < finished.size(); ++k) {
      if (shared_->quit.load())
        return;
      ++reported_;
      if (claimed[k].banned) {
        ReportBanned(std::move(claimed[k]));
        continue;
      }
      // Kept for the history and the details by the scan's rule: a failure the stop caused is
      // not the server's. Looked at before the report, which may end the scan.
      const bool kept = KeepOfProbe(finished[k].second, state_.Halted()).counts;
      if (kept && history_)
        history_->Add(claimed[k].host, finished[k].second);
      Report(claimed[k], finished[k].second);
      if (kept && details_)
        details_->Add(std::move(claimed[k].host), std::move(finished[k].second), NowSeconds());
    }
  }
  // Once the scan is over and every claimed server has been reported, it is recorded; a claim
  // still out is recorded when it comes, or when the conversations end.
  if (!state_.Halted() || reported_ != claims)
    return;
  if (history_)
    history_->Write();
  if (details_ && !over_told_) {
    over_told_ = true;
    details_->ScanOver();
  }
}

bool ScanConversations::CurrentLocked() const {
  return !shared_->quit.load() && state_.IsCurrentLocked(run_->generation);
}

bool ScanConversations::LocateLocked(Claimed& claimed) {
  const std::optional<size_t> position = servers_.PositionOfLocked(claimed.key, claimed.position);
  if (!position)
    return false;
  claimed.position = *position;
  return true;
}

std::string ScanConversations::LogLine(const std::string& host, const ProbeResult& result) {
  switch (result.outcome) {
    case ProbeOutcome::kAnswered:
      return host + "   found " + std::to_string(result.found) + " newsgroups";
    case ProbeOutcome::kRefused:
      return host + "   " + result.greeting_text;
    case ProbeOutcome::kUnreadableGreeting:
      return host + "   unreadable greeting";
    case ProbeOutcome::kFailed:
    case ProbeOutcome::kHalted:
      break;
  }
  return host + "   server not found";
}

// Each report takes the locks of the scan's order (scan_state.h): the lines stand at each place,
// so the analysis checks their order there.
void ScanConversations::Report(Claimed& claimed, const ProbeResult& result) {
  // The scan's rule, as it stands before any "Stop"; a stop is looked at below, where the scan
  // looks at "halted".
  const ProbeKeep keep = KeepOfProbe(result, false);
  if (!keep.counts)
    return;  // halted
  if (!keep.block) {
    MutexLock servers(servers_.mutex());
    MutexLock state(state_.mutex());
    if (keep.row ? !StoreRowLocked(claimed, result.row) : !CurrentLocked())
      return;
    // A failure after "Stop" is not logged.
    if (!KeepOfProbe(result, state_.Halted()).counts)
      return;
    LogMarkAndCountLocked(claimed, LogLine(claimed.host, result), keep.mark);
    return;
  }
  {
    MutexLock servers(servers_.mutex());
    MutexLock state(state_.mutex());
    if (!StoreRowLocked(claimed, result.row) || !KeepOfProbe(result, state_.Halted()).block)
      return;
  }
  std::vector<BlockLine> block = ResultBlock(claimed.host, result.row, run_->groups);
  MutexLock servers(servers_.mutex());
  MutexLock state(state_.mutex());
  if (!CurrentLocked())
    return;
  if (!LocateLocked(claimed))  // taken out of the list meanwhile: it gets no block
    return;
  state_.AppendBlock(std::move(block), results_);
  LogMarkAndCountLocked(claimed, LogLine(claimed.host, result), keep.mark);
}

bool ScanConversations::StoreRowLocked(Claimed& claimed, const ResultRow& row) {
  if (!CurrentLocked())
    return false;
  // An entry taken out of the list has no row to write.
  if (!LocateLocked(claimed))
    return true;
  state_.StoreRowLocked(claimed.position, row);
  return true;
}

void ScanConversations::LogMarkAndCountLocked(Claimed& claimed, const std::string& log_line,
                                              int32_t mark) {
  // An entry taken out of the list is neither logged nor counted: the scan goes on without it.
  if (!LocateLocked(claimed))
    return;
  log_.Append(log_line);
  // servers_ is the list state_ walks (the constructor's requirement), so its mutex is held.
  state_.server_list_mutex().AssertHeld();
  const int32_t left = state_.MarkAndCountLocked(claimed.position, mark);
  if (state_.Halted())
    return;
  status_.SetText(std::to_string(left) + " servers left to test");
  state_.CompleteIfDoneLocked();
}

}  // namespace orvandel
