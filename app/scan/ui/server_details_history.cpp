/*
 * Loads the whole scan history into a HistoryReading, looks table rows up in it, and changes the
 * banned list before reading again. HistoryReader runs such work as jobs: a job queues its reading
 * in the shared state and starts a timer by name, and the timer's timeout hands the queue to the
 * callback on the GUI thread. Jobs hold the shared state themselves, so one that outlives the
 * reader finds no receiver and its reading is dropped.
 */
#include "app/scan/ui/server_details_history.h"

#include <sys/stat.h>

#include <QMetaObject>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "app/history/server_key.h"
#include "app/scan/ui/scan_history_log.h"

namespace orvandel {

HistoryReading ReadDetailsHistory(const std::string& path) {
  HistoryReading reading;
  struct stat status {};
  // Reading makes nothing: a history no scan has written yet is empty.
  if (lstat(path.c_str(), &status) != 0) {
    // Only a missing file counts as an empty history; a failure such as a denied permission is
    // reported as an error.
    if (errno != ENOENT)
      reading.error = path + ": " + std::strerror(errno);
    return reading;
  }
  HistoryError error;
  const std::unique_ptr<HistoryStore> store = HistoryStore::Open(path, error);
  std::optional<std::vector<ServerHistory>> servers;
  std::optional<std::vector<std::string>> banned;
  if (store)
    servers = store->Servers("", 0, error);
  if (servers)
    banned = store->BannedKeys(error);
  // Each step runs only after the one before succeeded, so an unset list means that one of them
  // failed, and no partial reading is returned.
  if (!banned) {
    reading.error = error.message;
    return reading;
  }
  for (ServerHistory& server : *servers) {
    std::string key = server.key;
    reading.servers.emplace(std::move(key), std::move(server));
  }
  reading.banned.insert(banned->begin(), banned->end());
  return reading;
}

std::string ServerKeyOfEntry(const std::string& entry) {
  // Goes through the recording code with an empty result, so that lookups and records cannot come
  // to derive the key differently.
  return ServerRecordOfProbe(entry, ProbeResult{}, {}).key;
}

DetailsHistory DetailsHistoryOf(const ServerHistory& server) {
  DetailsHistory history;
  history.first_seen = server.first_seen;
  history.last_answered = server.last_answered;
  history.scans = server.scans;
  history.answered = server.answered;
  if (const std::optional<ServerChanges>& changes = server.changes) {
    history.changes_known = true;
    history.certificate_changed = changes->certificate;
    history.banner_changed = changes->banner;
    history.posting_changed = changes->posting;
    history.login_changed = changes->login;
    history.groups_gone = changes->gone;
    for (const GroupGrowth& growth : changes->growth)
      history.growth.emplace_back(growth.name, growth.per_day);
  }
  return history;
}

std::pair<std::optional<DetailsHistory>, bool> HistoryOfRow(const HistoryReading& reading,
                                                            const std::string& entry) {
  std::optional<DetailsHistory> history;
  const auto found = reading.servers.find(ServerKeyOfEntry(entry));
  if (found != reading.servers.end())
    history = DetailsHistoryOf(found->second);
  // The ban is looked up under a different key from the history, so a server without any history
  // can still show as banned.
  return {std::move(history), reading.banned.count(HistoryKeyOf(entry)) != 0};
}

HistoryReading ChangeBansAndRead(const std::string& path,
                                 const std::vector<std::pair<std::string, std::string>>& servers,
                                 bool ban, int64_t now) {
  HistoryError error;
  size_t changed = 0;
  // A ban makes the file where no scan has yet.
  if (const std::unique_ptr<HistoryStore> store = HistoryStore::Open(path, error)) {
    for (const auto& [key, entry] : servers) {
      // Stops at the first failure without undoing earlier changes: if the second of three fails,
      // one is changed and the error is reported.
      const bool done =
          ban ? store->Ban(key, entry, now, error) : store->Unban(key, error).has_value();
      if (!done)
        break;
      ++changed;
    }
  }
  // The store above is closed by now, and reading again even after a failure shows the banned list
  // as it really stands.
  HistoryReading reading = ReadDetailsHistory(path);
  if (changed < servers.size())
    reading.change_error = error.message;
  else
    reading.change_done = (ban ? "Banned " : "Unbanned ") + std::to_string(changed) + " servers";
  return reading;
}

HistoryReader::HistoryReader(std::function<void(HistoryReading)> done, HistoryJobs& jobs)
    : done_(std::move(done)), jobs_(jobs) {
  deliver_timer_.setSingleShot(true);
  // Starts that arrive before the timer fires merge into one timeout, which is enough because
  // Deliver takes the whole queue.
  deliver_timer_.setInterval(0);
  QObject::connect(&deliver_timer_, &QTimer::timeout, [this] { Deliver(); });
  MutexLock lock(shared_->mutex);
  shared_->receiver = &deliver_timer_;
}

HistoryReader::~HistoryReader() {
  // Under the lock a job either has already queued its call, which Qt discards with the timer, or
  // sees null and makes none.
  MutexLock lock(shared_->mutex);
  shared_->receiver = nullptr;
}

void HistoryReader::Run(std::function<HistoryReading()> job) {
  ++pending_;
  const bool posted = jobs_.Post([shared = shared_, job = std::move(job)] {
    // Runs before the lock is taken, so the GUI thread never waits on file work for this mutex.
    HistoryReading reading = job();
    MutexLock lock(shared->mutex);
    shared->read.push_back(std::move(reading));
    // A call by name carries no data across threads; the reading waits in `shared`.
    if (shared->receiver != nullptr)
      QMetaObject::invokeMethod(shared->receiver, "start", Qt::QueuedConnection);
  });
  if (posted)
    return;
  // Lowered before the callback, so Busy is already right inside it. The callback runs within Run
  // here, not later from the timer.
  --pending_;
  HistoryReading refused;
  refused.error = "the system refused a thread for the history";
  done_(std::move(refused));
}

void HistoryReader::Deliver() {
  std::deque<HistoryReading> read;
  {
    // The lock covers only the swap: the callback may then call Run, and jobs may queue more
    // readings, without a deadlock.
    MutexLock lock(shared_->mutex);
    read.swap(shared_->read);
  }
  for (HistoryReading& reading : read) {
    --pending_;
    done_(std::move(reading));
  }
}

}  // namespace orvandel
