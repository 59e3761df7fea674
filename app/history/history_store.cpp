/*
 * Keeps scans, a summary per server and the banned keys in one SQLite file. Open checks the schema
 * version, sets the connection up and lets Migrate bring an older file forward before a store is
 * handed out, so the other methods can rely on the current tables. RecordScan and ForgetOlderThan
 * change scan rows and summaries within one transaction, which keeps the two in step; Servers
 * depends on that when it answers from the summaries.
 */
#include "app/history/history_store.h"

#include <utility>

#include "app/history/server_summaries.h"
#include "app/history/sqlite_statement.h"
#include "app/io/link_chain.h"

namespace orvandel {

namespace {

// A yes/no as the summaries keep it, 1 or 0 as SQLite stores it.
std::optional<int64_t> AsInteger(const std::optional<bool>& value) {
  return value ? std::optional<int64_t>(*value) : std::nullopt;
}

using history_sql::ErrorOf;
using history_sql::GroupRow;
using history_sql::ProbeRow;
using history_sql::Run;
using history_sql::Statement;
using history_sql::Transaction;

// Migration N takes a file of version N to version N + 1: its SQL, then what it makes of the
// rows already there. A new version adds one at the end.
struct Migration {
  const char* sql;
  bool (*then)(sqlite3* db, HistoryError& error);  // may be null
};

// The index is the version a file has before the step: a new file at 0 runs both entries, one at 1
// only the second. A step already applied is not run again, so a schema change needs a new entry.
const Migration kMigrations[] = {
    {"CREATE TABLE scans(id INTEGER PRIMARY KEY, started INTEGER NOT NULL,"
     " connections INTEGER NOT NULL, timeout_seconds INTEGER NOT NULL, source TEXT NOT NULL);"
     "CREATE INDEX scans_started ON scans(started);"
     "CREATE TABLE probes(scan_id INTEGER NOT NULL REFERENCES scans(id) ON DELETE CASCADE,"
     " position INTEGER NOT NULL, key TEXT NOT NULL, entry TEXT NOT NULL, outcome TEXT NOT NULL,"
     " latency_ms INTEGER, speed REAL, banner TEXT, posting INTEGER, tls INTEGER NOT NULL,"
     " certificate_verified INTEGER, certificate_problems TEXT, certificate_fingerprint TEXT,"
     " tls_version TEXT, capabilities TEXT, login_required INTEGER,"
     " PRIMARY KEY(scan_id, position));"
     "CREATE INDEX probes_key ON probes(key, scan_id);"
     "CREATE TABLE probe_groups(scan_id INTEGER NOT NULL, position INTEGER NOT NULL,"
     " name TEXT NOT NULL, count INTEGER, low INTEGER, high INTEGER, oldest INTEGER,"
     " FOREIGN KEY(scan_id, position) REFERENCES probes(scan_id, position) ON DELETE CASCADE);"
     "CREATE INDEX probe_groups_probe ON probe_groups(scan_id, position);"
     "CREATE TABLE banned(key TEXT PRIMARY KEY, entry TEXT NOT NULL, since INTEGER NOT NULL);",
     nullptr},
    // Version 2: a summary per server, so that reading every server's history reads a row each.
    {history_sql::kServerSummariesSchema, history_sql::RebuildMissingSummaries},
};
static_assert(std::size(kMigrations) == kHistorySchemaVersion);

std::optional<int32_t> SchemaVersion(sqlite3* db, HistoryError& error) {
  Statement version(db, "PRAGMA user_version");
  if (!version.ok() || sqlite3_step(version.get()) != SQLITE_ROW) {
    error.message = ErrorOf(db, "cannot read the history's schema");
    return std::nullopt;
  }
  return static_cast<int32_t>(sqlite3_column_int(version.get(), 0));
}

// Brings the file to this build's schema, each step in its own transaction with its version.
bool Migrate(sqlite3* db, HistoryError& error) {
  // Each pass applies one step and then reads the version again: a new file goes 0, 1, 2, and the
  // pass that finds 2 rolls back its empty transaction and returns true.
  for (;;) {
    // IMMEDIATE takes the write lock before the version is read, so when two programs open an old
    // file at once, the second sees the version the first left and does not run the same step
    // again.
    if (!Run(db, "BEGIN IMMEDIATE", error))
      return false;
    const std::optional<int32_t> version = SchemaVersion(db, error);
    if (!version || *version >= kHistorySchemaVersion) {
      Run(db, "ROLLBACK", error);
      if (version && *version > kHistorySchemaVersion)
        error.message = "the history is of a newer version (" + std::to_string(*version) + ")";
      return version && *version == kHistorySchemaVersion;
    }
    const Migration& migration = kMigrations[*version];
    const std::string step =
        std::string(migration.sql) + "PRAGMA user_version = " + std::to_string(*version + 1) + ";";
    HistoryError step_error;
    if (!Run(db, step.c_str(), step_error) ||
        (migration.then != nullptr && !migration.then(db, step_error)) ||
        !Run(db, "COMMIT", step_error)) {
      HistoryError ignored;
      Run(db, "ROLLBACK", ignored);
      error.message = "cannot update the history: " + step_error.message;
      return false;
    }
  }
}

// Runs `sql` once with `values` bound to its parameters in order; false, with `error` told as
// `what`, where SQLite refuses it.
template <typename... Values>
bool RunOnce(sqlite3* db, const char* sql, const char* what, HistoryError& error,
             const Values&... values) {
  Statement statement(db, sql);
  if (statement.ok()) {
    int parameter = 0;
    (statement.Bind(++parameter, values), ...);
    if (statement.StepOnce())
      return true;
  }
  error.message = ErrorOf(db, what);  // while the statement lives: its error is the latest
  return false;
}

}  // namespace

std::unique_ptr<HistoryStore> HistoryStore::Open(const std::string& path, HistoryError& error,
                                                 int32_t busy_timeout_ms) {
  const LinkChainFollowed followed = FollowLinkChain(path);
  if (!followed.ok) {
    error.message = "cannot open " + path + ": " + followed.error;
    return nullptr;
  }
  sqlite3* db = nullptr;
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(followed.end.path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it still has to be closed.
    // The handle is null when memory ran out, and closing null does nothing.
    error.message = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<HistoryStore> store(new HistoryStore(db));
  sqlite3_busy_timeout(db, busy_timeout_ms);
  HistoryError step;
  // The version is read before anything is written: a file that is no database, or one of a
  // newer schema, fails here and is left as it is.
  const std::optional<int32_t> version = SchemaVersion(db, step);
  if (version && *version > kHistorySchemaVersion)
    step.message = "the history is of a newer version (" + std::to_string(*version) + ")";
  // The order matters: SQLite cannot switch to WAL inside a transaction and ignores foreign_keys
  // there, so both come before Migrate. foreign_keys belongs to the connection, not the file;
  // without it, deleting a scan would leave its probes and groups behind.
  if (!version || *version > kHistorySchemaVersion || !Run(db, "PRAGMA journal_mode = WAL", step) ||
      !Run(db, "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL", step) ||
      (*version < kHistorySchemaVersion && !Migrate(db, step))) {
    error.message = path + ": " + step.message;
    return nullptr;
  }
  return store;
}

HistoryStore::~HistoryStore() {
  sqlite3_close(db_);
}

// Writes the scan row, then for each server its probe row, summary and group rows, and commits at
// the very end. A failure at the third server therefore leaves the first two uncommitted as well.
bool HistoryStore::RecordScan(const ScanRecord& scan, HistoryError& error) {
  Transaction transaction(db_, error);
  if (!transaction.begun())
    return false;
  Statement add_scan(db_,
                     "INSERT INTO scans(started, connections, timeout_seconds, source)"
                     " VALUES(?, ?, ?, ?)");
  // No columns are named, so the sixteen values must follow the column order of the table; adding
  // a column to it makes this INSERT fail until it is given here.
  Statement add_probe(db_,
                      "INSERT INTO probes VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  Statement add_group(db_, "INSERT INTO probe_groups VALUES(?, ?, ?, ?, ?, ?, ?)");
  history_sql::SummaryUpdate summaries(db_);
  if (!add_scan.ok() || !add_probe.ok() || !add_group.ok() || !summaries.ok()) {
    error.message = ErrorOf(db_, "cannot record the scan");
    return false;
  }
  add_scan.Bind(1, scan.when);
  add_scan.Bind(2, int64_t{scan.connections});
  add_scan.Bind(3, int64_t{scan.timeout_seconds});
  add_scan.Bind(4, scan.source);
  if (!add_scan.StepOnce()) {
    error.message = ErrorOf(db_, "cannot record the scan");
    return false;
  }
  // Read before the probes go in, since each further insert changes the last rowid.
  const int64_t scan_id = sqlite3_last_insert_rowid(db_);
  // Numbers the servers in scan order: with scan id 7, two servers become (7, 0) and (7, 1). The
  // key alone would not do, as two entries may name the same server.
  int64_t position = 0;
  for (const ServerRecord& server : scan.servers) {
    add_probe.Bind(1, scan_id);
    add_probe.Bind(2, position);
    add_probe.Bind(3, server.key);
    add_probe.Bind(4, server.entry);
    add_probe.Bind(5, server.outcome);
    add_probe.Bind(6, server.latency_ms);
    add_probe.Bind(7, server.speed);
    add_probe.Bind(8, server.banner);
    add_probe.Bind(9, server.posting);
    add_probe.Bind(10, int64_t{server.tls});
    add_probe.Bind(11, server.certificate_verified);
    add_probe.Bind(12, server.certificate_problems);
    add_probe.Bind(13, server.certificate_fingerprint);
    add_probe.Bind(14, server.tls_version);
    add_probe.Bind(15, server.capabilities);
    add_probe.Bind(16, server.login_required);
    bool ok = add_probe.StepOnce() &&
              summaries.Add({scan_id, position, scan.when, server.key, server.entry, server.outcome,
                             server.banner, AsInteger(server.posting),
                             server.certificate_fingerprint, AsInteger(server.login_required)});
    for (const GroupRecord& group : server.groups) {
      if (!ok)
        break;
      add_group.Bind(1, scan_id);
      add_group.Bind(2, position);
      add_group.Bind(3, group.name);
      add_group.Bind(4, group.count);
      add_group.Bind(5, group.low);
      add_group.Bind(6, group.high);
      add_group.Bind(7, group.oldest);
      ok = add_group.StepOnce();
    }
    if (!ok) {
      error.message = ErrorOf(db_, "cannot record the scan");
      return false;
    }
    ++position;
  }
  // Finish runs inside the transaction, and a failure there skips the commit, so summaries and
  // probes land together or not at all.
  return summaries.Finish(error) && transaction.Commit(error);
}

std::optional<std::vector<ServerHistory>> HistoryStore::Servers(const std::string& key,
                                                                int64_t since,
                                                                HistoryError& error) {
  Statement groups(db_,
                   "SELECT name, count, high FROM probe_groups WHERE scan_id = ? AND position = ?");
  // Whether `since` leaves a scan out; the summaries hold every scan.
  Statement left_out(db_, "SELECT EXISTS(SELECT 1 FROM scans WHERE started < ?)");
  if (!groups.ok() || !left_out.ok()) {
    error.message = ErrorOf(db_, "cannot read the history");
    return std::nullopt;
  }
  left_out.Bind(1, since);
  if (sqlite3_step(left_out.get()) != SQLITE_ROW) {
    error.message = ErrorOf(db_, "cannot read the history");
    return std::nullopt;
  }
  // The stored summaries serve only when `since` excludes no scan. With scans at 100 and 200, a
  // `since` of 100 reads them, while 150 leaves the first scan out and goes to SummariesSince.
  const std::optional<std::vector<history_sql::ServerSummary>> summaries =
      sqlite3_column_int(left_out.get(), 0) == 0
          ? history_sql::ReadSummaries(db_, key, error)
          : history_sql::SummariesSince(db_, key, since, error);
  if (!summaries)
    return std::nullopt;
  const auto groups_of = [&](const ProbeRow& probe) {
    std::vector<GroupRow> found;
    groups.Bind(1, probe.scan_id);
    groups.Bind(2, probe.position);
    while (sqlite3_step(groups.get()) == SQLITE_ROW)
      found.push_back({*groups.Text(0), groups.Int(1), groups.Int(2)});
    // SQLite refuses new bindings on a statement that has been stepped and not reset, and the next
    // probe reuses this one.
    sqlite3_reset(groups.get());
    return found;
  };
  std::vector<ServerHistory> servers;
  servers.reserve(summaries->size());
  for (const history_sql::ServerSummary& summary : *summaries)
    servers.push_back(history_sql::HistoryOfSummary(summary, groups_of));
  return servers;
}

std::optional<int64_t> HistoryStore::ForgetOlderThan(int64_t before, HistoryError& error) {
  Transaction transaction(db_, error);
  if (!transaction.begun())
    return std::nullopt;
  constexpr char kTrim[] = "cannot trim the history";
  // The probes and groups of a scan go with it through ON DELETE CASCADE. The comparison is
  // strict: a scan started exactly at `before` stays.
  if (!RunOnce(db_, "DELETE FROM scans WHERE started < ?", kTrim, error, before))
    return std::nullopt;
  // Counts the scans alone, as sqlite3_changes leaves out rows removed by a cascade. It has to be
  // read before the next DELETE overwrites it.
  const int64_t removed = sqlite3_changes(db_);
  // The servers seen before `before` are summarized anew from the probes left, if any.
  if (!RunOnce(db_, "DELETE FROM server_summaries WHERE first_seen < ?", kTrim, error, before))
    return std::nullopt;
  // A server with scans at 100 and 200, trimmed at 150, lost its summary above and gets one built
  // from the scan at 200; a server first seen at 150 or later kept its own.
  if (!history_sql::RebuildMissingSummaries(db_, error) || !transaction.Commit(error))
    return std::nullopt;
  return removed;
}

bool HistoryStore::Ban(const std::string& key, const std::string& entry, int64_t when,
                       HistoryError& error) {
  // A key already banned keeps its first entry and time, and the call still returns true.
  return RunOnce(db_, "INSERT OR IGNORE INTO banned VALUES(?, ?, ?)", "cannot ban", error, key,
                 entry, when);
}

std::optional<bool> HistoryStore::Unban(const std::string& key, HistoryError& error) {
  if (!RunOnce(db_, "DELETE FROM banned WHERE key = ?", "cannot unban", error, key))
    return std::nullopt;
  // The key is the primary key, so the count is 0 or 1: false means it was not banned, while
  // nullopt above means the delete failed.
  return sqlite3_changes(db_) > 0;
}

std::optional<std::vector<std::string>> HistoryStore::BannedKeys(HistoryError& error) {
  Statement banned(db_, "SELECT key FROM banned ORDER BY key");
  if (!banned.ok()) {
    error.message = ErrorOf(db_, "cannot read the banned servers");
    return std::nullopt;
  }
  std::vector<std::string> keys;
  int rc;
  while ((rc = sqlite3_step(banned.get())) == SQLITE_ROW)
    keys.push_back(*banned.Text(0));
  // A read cut off (the file locked past the time-out) is no list: a banned server would pass.
  if (rc != SQLITE_DONE) {
    error.message = ErrorOf(db_, "cannot read the banned servers");
    return std::nullopt;
  }
  return keys;
}

}  // namespace orvandel
