// The scan history as the Server Details table reads it: every server's history and the banned
// list, read (and the banned list changed) off the GUI thread and handed to it, and the keys a row
// of the table is found under.
#pragma once

#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/base/mutex.h"
#include "app/history/history_jobs.h"
#include "app/history/history_store.h"
#include "app/scan/server_details.h"

namespace orvandel {

// What one reading of the history found.
struct HistoryReading {
  std::optional<std::string> error;                        // why it could not be read
  std::unordered_map<std::string, ServerHistory> servers;  // by ServerHistoryKey
  std::set<std::string> banned;                            // banned keys (HistoryKeyOf)
  std::optional<std::string> change_error;  // a change of the banned list failed: why
  std::string change_done;                  // what a change of the banned list did
};

// Reads the history file at `path`; a file that is not there is an empty history (and is not
// made).
HistoryReading ReadDetailsHistory(const std::string& path);

// The key the scan history keeps the server of the server list's line `entry` under, as the
// window's scans record it.
std::string ServerKeyOfEntry(const std::string& entry);

// The table's history of `server`.
DetailsHistory DetailsHistoryOf(const ServerHistory& server);

// What `reading` says of `row`: its history, and whether it is banned.
std::pair<std::optional<DetailsHistory>, bool> HistoryOfRow(const HistoryReading& reading,
                                                            const std::string& entry);

// The banned list changed for `servers` (key by HistoryKeyOf, entry as written): banned when
// `ban`, else taken off; then the history read as ReadDetailsHistory reads it. What the change
// did or why it failed is in the reading's `change_error` and `change_done`.
HistoryReading ChangeBansAndRead(const std::string& path,
                                 const std::vector<std::pair<std::string, std::string>>& servers,
                                 bool ban, int64_t now);

// Runs work on the history file as jobs of HistoryJobs (so after the scans handed over before
// it, and never on the GUI thread, which the file's lock could hold up to its busy time-out),
// and hands each job's reading to `done` on the GUI thread, in order. GUI thread only.
class HistoryReader {
 public:
  // REQUIRES: on the GUI thread; `jobs` outlives the reader.
  HistoryReader(std::function<void(HistoryReading)> done,
                HistoryJobs& jobs = HistoryJobs::Shared());
  // A job still to come is not handed over.
  ~HistoryReader();
  HistoryReader(const HistoryReader&) = delete;
  HistoryReader& operator=(const HistoryReader&) = delete;

  // Runs `job` after the jobs posted before it.
  void Run(std::function<HistoryReading()> job);
  // Whether a job runs or its reading waits to be handed over.
  bool Busy() const { return pending_ != 0; }

 private:
  // What the jobs share with the GUI thread. A leaf lock.
  struct Shared {
    Mutex mutex;                                        // guards what follows
    std::deque<HistoryReading> read GUARDED_BY(mutex);  // done, not yet handed over
    QObject* receiver GUARDED_BY(mutex) = nullptr;      // where the hand-over goes; null: gone
  };
  // Hands the readings done over, in order.
  void Deliver();

  const std::function<void(HistoryReading)> done_;  // told of each reading
  HistoryJobs& jobs_;                               // where the jobs run
  QTimer deliver_timer_;                            // started by name from a job
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  size_t pending_ = 0;  // jobs posted whose reading has not been handed over
};

}  // namespace orvandel
