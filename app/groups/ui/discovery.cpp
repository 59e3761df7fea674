#include "app/groups/ui/discovery.h"

#include <QMetaObject>

#include <algorithm>
#include <deque>
#include <system_error>

#include <sys/stat.h>

#include <cerrno>

#include "app/groups/discovery_on_engine.h"
#include "app/history/history_jobs.h"
#include "app/io/int32_parse.h"
#include "app/io/server_entry.h"

namespace orvandel {

// What one conversation asks, answered from the discovery's copies of the fields; it goes on,
// and lists a name, only while its run does.
class Discovery::Listener final : public DiscoveryListener {
 public:
  Listener(Discovery& discovery, Run run) : discovery_(discovery), run_(run) {}

  std::optional<int32_t> ReadTimeoutSeconds() override { return discovery_.TimeoutSeconds(); }
  std::optional<int32_t> DaysBack() override { return discovery_.DaysBack(); }
  bool GoesOn() override {
    MutexLock lock(discovery_.mutex_);
    return discovery_.GoesOnLocked(run_);
  }
  bool Listed(std::string_view name) override {
    MutexLock lock(discovery_.mutex_);
    // A stopped run does not use the line just read.
    if (!discovery_.GoesOnLocked(run_))
      return false;
    discovery_.new_groups_.Append(std::string(name));
    discovery_.status_.SetText(discovery_.ProgressTextLocked());
    return true;
  }

 private:
  Discovery& discovery_;  // the run's state
  const Run run_;         // the conversation's run
};

Discovery::Discovery(const LineSource& servers, ListBox& new_groups, StatusSink& status,
                     SharedEngine& engine, uint16_t nntp_port, std::string history_file)
    : servers_(servers),
      new_groups_(new_groups),
      status_(status),
      engine_(engine),
      nntp_port_(nntp_port),
      history_file_(std::move(history_file)) {
  bans_read_timer_.setSingleShot(true);
  bans_read_timer_.setInterval(0);
  QObject::connect(&bans_read_timer_, &QTimer::timeout, [this] { StartOnceBansRead(); });
}

Discovery::~Discovery() {
  if (bans_on_the_way_) {
    MutexLock lock(bans_on_the_way_->mutex);
    bans_on_the_way_->receiver = nullptr;
  }
}

void Discovery::Start(const std::string& days_text, const std::string& timeout_text,
                      const std::string& connections_text) {
  Run run;
  {
    // The new run is current before the list is emptied and the label set, all under the
    // run's lock, so a conversation of the earlier run adds no name to the fresh list and
    // writes no status over "Connecting..".
    MutexLock lock(mutex_);
    run = runs_.Start(mutex_);
    new_groups_.Clear();
    status_.SetText("Connecting..");
    ended_ = false;
    next_line_ = 0;
    finished_ = 0;
    asking_ = 0;
    days_text_ = days_text;
    timeout_text_ = timeout_text;
  }
  // The earlier run's conversations can add nothing any more: they need not wait for their
  // servers.
  EndConversations();
  const std::optional<int32_t> count = ParseInt32(connections_text);
  if (!count || std::min(*count, servers_.Count()) <= 0)
    return;
  std::error_code refusal;
  ConversationEngine* engine = engine_.Get(&refusal);
  if (engine == nullptr) {
    // The run ends as "Stop" ends it.
    Stop();
    throw std::system_error(refusal);
  }
  // Without a history nothing is banned, and the run starts at once.
  struct stat st {};
  if (history_file_.empty() || (::lstat(history_file_.c_str(), &st) != 0 && errno == ENOENT)) {
    StartConversations(*engine, run, *count, BannedServers());
    return;
  }
  if (bans_on_the_way_) {
    MutexLock lock(bans_on_the_way_->mutex);
    bans_on_the_way_->receiver = nullptr;  // an earlier run's list starts nothing
  }
  bans_on_the_way_ = std::make_shared<BansOnTheWay>();
  {
    MutexLock lock(bans_on_the_way_->mutex);
    bans_on_the_way_->receiver = &bans_read_timer_;
  }
  waiting_ = Waiting{engine, run, *count};
  const bool posted =
      HistoryJobs::Shared().Post([on_the_way = bans_on_the_way_, path = history_file_] {
        BannedServers banned = ReadBannedServers(path);
        MutexLock lock(on_the_way->mutex);
        on_the_way->read = std::move(banned);
        // A queued call by name carries no data across threads.
        if (on_the_way->receiver != nullptr)
          QMetaObject::invokeMethod(on_the_way->receiver, "start", Qt::QueuedConnection);
      });
  if (!posted) {
    waiting_.reset();
    Stop();
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
}

void Discovery::StartOnceBansRead() {
  if (!waiting_ || !bans_on_the_way_)
    return;
  std::optional<BannedServers> banned;
  {
    MutexLock lock(bans_on_the_way_->mutex);
    banned = std::move(bans_on_the_way_->read);
  }
  if (!banned)
    return;
  const Waiting waiting = *waiting_;
  waiting_.reset();
  {
    MutexLock lock(mutex_);
    if (!GoesOnLocked(waiting.run))
      return;
  }
  StartConversations(*waiting.engine, waiting.run, waiting.count, std::move(*banned));
}

void Discovery::StartConversations(ConversationEngine& engine, Run run, int32_t count,
                                   BannedServers banned) {
  {
    MutexLock lock(mutex_);
    banned_ = std::move(banned);
  }
  // The hosts this run claimed, by claim; a run of its own, so a newer run leaves them be.
  auto hosts = std::make_shared<std::deque<std::string>>();
  auto claim = [this, run, hosts]() -> std::optional<size_t> {
    MutexLock lock(mutex_);
    std::optional<std::string> host = ClaimLocked(run);
    if (!host)
      return std::nullopt;
    hosts->push_back(std::move(*host));
    return hosts->size() - 1;
  };
  auto ask = [this, run, hosts](size_t claimed,
                                AsyncLineConnection& connection) -> asio::awaitable<void> {
    std::string host;
    {
      MutexLock lock(mutex_);
      host = (*hosts)[claimed];
    }
    co_await Ask(run, host, connection);
  };
  BatchLimits limits;
  limits.conversations = count;
  batch_ = engine.Start(std::move(claim), limits, std::move(ask), nullptr);
}

asio::awaitable<void> Discovery::Ask(Run run, const std::string& host,
                                     AsyncLineConnection& connection) {
  // The line is a server entry, read with the news port for entries that name none; one that
  // names no server fails quietly, as an unknown host does.
  const std::optional<ServerEntry> server = ParseServerEntry(host, nntp_port_);
  bool banned = false;
  {
    MutexLock lock(mutex_);
    banned = banned_.Holds(host);
  }
  // A banned server is counted as finished, never asked.
  if (server && !banned) {
    Listener listener(*this, run);
    // The time-out bounds the connection attempt too; a field that is no number fails the
    // server once it is connected, as before.
    const std::optional<int32_t> seconds = TimeoutSeconds();
    const int64_t connect_timeout_ms = seconds ? int64_t{*seconds} * 1000 : 0;
    co_await AskForNewGroupsOn(connection, *server, connect_timeout_ms, listener);
  }
  FinishServer(run);
}

void Discovery::FinishServer(Run run) {
  MutexLock lock(mutex_);
  if (FinishLocked(run))
    status_.SetText(ProgressTextLocked());
}

void Discovery::Stop() {
  {
    // Under the run's lock: once this returns, no conversation adds a name or a status.
    MutexLock lock(mutex_);
    ended_ = true;
  }
  // Every connection of the run ends now, not at its read time-out.
  EndConversations();
  status_.SetText("Stoped");
}

void Discovery::EndConversations() {
  waiting_.reset();
  if (batch_)
    batch_->Stop();
  batch_.reset();
}

bool Discovery::Idle() const {
  return !waiting_ && (!batch_ || batch_->running() == 0);
}

void Discovery::KeepDaysText(std::string text) {
  MutexLock lock(mutex_);
  days_text_ = std::move(text);
}

void Discovery::KeepTimeoutText(std::string text) {
  MutexLock lock(mutex_);
  timeout_text_ = std::move(text);
}

std::optional<int32_t> Discovery::DaysBack() {
  MutexLock lock(mutex_);
  return ParseInt32(days_text_);
}

std::optional<int32_t> Discovery::TimeoutSeconds() {
  MutexLock lock(mutex_);
  return ParseInt32(timeout_text_);
}

bool Discovery::GoesOnLocked(Run run) const {
  return runs_.IsCurrentLocked(run, mutex_) && !ended_;
}

std::optional<std::string> Discovery::ClaimLocked(Run run) {
  if (!GoesOnLocked(run))
    return std::nullopt;
  std::optional<std::string> host = servers_.LineAt(next_line_++);
  if (host) {
    ++asking_;
    return host;
  }
  // The last conversation to finish a server comes here too, so the run always ends.
  if (asking_ == 0)
    ended_ = true;
  return std::nullopt;
}

bool Discovery::FinishLocked(Run run) {
  if (!runs_.IsCurrentLocked(run, mutex_))
    return false;
  --asking_;
  ++finished_;
  return !ended_;
}

std::string Discovery::ProgressTextLocked() const {
  return "Servers left " + std::to_string(servers_.Count() - finished_) +
         " Newsgroups found: " + std::to_string(new_groups_.Count());
}

}  // namespace orvandel
