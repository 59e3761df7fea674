// Per server, the probes of its history that what the history tells of it (ServerHistory) is
// made of: its first scan, its newest, the outcomes of its last kRecentScans and its two newest
// answers. They are kept in the table server_summaries as each scan is recorded (one upsert per
// server), so that the history of every server reads one row per server, not every scan of it.
// A scan recorded out of order (older than the newest one kept for a server), a trim and the
// migration to this table make the summaries of the servers concerned anew from their probes, in
// one reading of every probe, by the same rule (SummaryOfRows) as the history of the scans since
// a day, which is read from the probes.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/history/history_store.h"
#include "app/history/sqlite_statement.h"

namespace orvandel::history_sql {

// The table, made by the migration to version 2.
extern const char kServerSummariesSchema[];

// One probe of the history, as what the history tells needs it.
struct ProbeRow {
  int64_t scan_id = 0;
  int64_t position = 0;
  int64_t when = 0;  // its scan's start
  std::string key;
  std::string entry;
  std::string outcome;
  std::optional<std::string> banner;
  std::optional<int64_t> posting;
  std::optional<std::string> fingerprint;
  std::optional<int64_t> login;
};

// What the history tells of one server is made of this.
struct ServerSummary {
  std::string key;
  std::string entry;                 // of its newest scan
  int64_t first_seen = 0;            // its oldest scan's start
  std::string recent;                // its newest kRecentScans outcomes, newest first: 'a' answered
  std::optional<ProbeRow> answer;    // its newest answer
  std::optional<ProbeRow> previous;  // the answer before it
  int64_t newest_started = 0;        // its newest probe: its scan's start,
  int64_t newest_scan = 0;           // its scan
  int64_t newest_position = 0;       // and its place in the scan
};

// The summary of one server's probes `rows`, newest first (by start, scan, then position).
ServerSummary SummaryOfRows(const std::vector<ProbeRow>& rows);

// The wanted groups a probe found, by name: count and high number.
struct GroupRow {
  std::string name;
  std::optional<int64_t> count;
  std::optional<int64_t> high;
};
using GroupsOf = std::function<std::vector<GroupRow>(const ProbeRow& probe)>;

// What `summary` tells; the groups of its two answers read by `groups_of`.
ServerHistory HistoryOfSummary(const ServerSummary& summary, const GroupsOf& groups_of);

// Keeps the summaries up to date with the probes of one scan as they are recorded, inside the
// scan's transaction.
class SummaryUpdate {
 public:
  explicit SummaryUpdate(sqlite3* db);
  SummaryUpdate(const SummaryUpdate&) = delete;
  SummaryUpdate& operator=(const SummaryUpdate&) = delete;

  bool ok() const { return upsert_.ok(); }
  // The probe `row` was recorded; false when the summary could not be kept.
  bool Add(const ProbeRow& row);
  // Makes anew the summaries of the servers a probe older than their newest came for.
  bool Finish(HistoryError& error);

 private:
  sqlite3* db_;                            // the connection, inside the scan's transaction
  Statement upsert_;                       // keeps a server's newest probe
  std::vector<std::string> out_of_order_;  // keys whose summary is made anew
};

// Makes the summaries anew from the probes of every server that has none (all of them, after
// the migration or a trim that removed theirs).
bool RebuildMissingSummaries(sqlite3* db, HistoryError& error);

// The summaries of the servers whose key is `key` or whose host's key it is (every one when
// empty), by key.
std::optional<std::vector<ServerSummary>> ReadSummaries(sqlite3* db, const std::string& key,
                                                        HistoryError& error);

// The same as ReadSummaries, made from the probes of the scans since `since` alone.
std::optional<std::vector<ServerSummary>> SummariesSince(sqlite3* db, const std::string& key,
                                                         int64_t since, HistoryError& error);

}  // namespace orvandel::history_sql
