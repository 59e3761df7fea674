// What one scan of the window found, for the scan history: each server as its probe was
// reported, on the GUI thread, and all of it written in one transaction once the scan is over,
// off the GUI thread (HistoryJobs), so the window never waits for the history file's lock. A
// history that cannot be used is said on standard error and left as it is; the scan and its
// lists are the same either way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/history/history_jobs.h"
#include "app/history/history_store.h"
#include "app/scan/probe.h"

namespace orvandel {

class ScanHistoryLog {
 public:
  // A scan started now with these settings, to be recorded in the history file at `path` by
  // `jobs`. REQUIRES: `jobs` outlives the log.
  ScanHistoryLog(std::string path, int32_t connections, int32_t timeout_seconds,
                 std::vector<std::string> groups, HistoryJobs& jobs = HistoryJobs::Shared());
  ScanHistoryLog(const ScanHistoryLog&) = delete;
  ScanHistoryLog& operator=(const ScanHistoryLog&) = delete;

  // The history file the scan is recorded in.
  const std::string& path() const { return path_; }
  // Keeps what the probe of the server list's line `entry` found. Nothing after Write.
  void Add(const std::string& entry, const ProbeResult& result);
  // Hands what was kept to the jobs to be recorded, once; later calls do nothing. Returns at
  // once.
  void Write();

 private:
  const std::string path_;                 // the history file
  const std::vector<std::string> groups_;  // the wanted newsgroups, in order
  HistoryJobs& jobs_;                      // where the scan is written
  ScanRecord scan_;                        // what was kept so far
  bool written_ = false;                   // Write ran
};

// What `result` of the line `entry` says, as the history records it.
ServerRecord ServerRecordOfProbe(const std::string& entry, const ProbeResult& result,
                                 const std::vector<std::string>& groups);

}  // namespace orvandel
