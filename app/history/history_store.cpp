#include "app/history/history_store.h"

#include <algorithm>
#include <map>
#include <utility>

#include "app/io/link_chain.h"

namespace orvandel {

namespace {

// Migration N takes a file of version N to version N + 1; a new version adds one at the end.
constexpr const char* kMigrations[] = {
    "CREATE TABLE scans(id INTEGER PRIMARY KEY, started INTEGER NOT NULL,"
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
};
static_assert(std::size(kMigrations) == kHistorySchemaVersion);

std::string ErrorOf(sqlite3* db, const std::string& what) {
  return what + ": " + sqlite3_errmsg(db);
}

bool Run(sqlite3* db, const char* sql, HistoryError& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
    return true;
  error.message = message != nullptr ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

// A prepared statement, finalized with its owner.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    ok_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK;
  }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return ok_; }
  sqlite3_stmt* get() const { return s_; }
  void Bind(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
  void Bind(int i, const std::string& v) {
    sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void Bind(int i, const std::optional<std::string>& v) {
    v ? Bind(i, *v) : static_cast<void>(sqlite3_bind_null(s_, i));
  }
  void Bind(int i, const std::optional<int64_t>& v) {
    v ? Bind(i, *v) : static_cast<void>(sqlite3_bind_null(s_, i));
  }
  void Bind(int i, const std::optional<bool>& v) {
    v ? Bind(i, int64_t{*v}) : static_cast<void>(sqlite3_bind_null(s_, i));
  }
  void Bind(int i, const std::optional<double>& v) {
    v ? static_cast<void>(sqlite3_bind_double(s_, i, *v))
      : static_cast<void>(sqlite3_bind_null(s_, i));
  }
  // Steps once and resets for the next binding; true when done.
  bool StepOnce() {
    const int rc = sqlite3_step(s_);
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }
  std::optional<std::string> Text(int i) const {
    if (sqlite3_column_type(s_, i) == SQLITE_NULL)
      return std::nullopt;
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s_, i)),
                       static_cast<size_t>(sqlite3_column_bytes(s_, i)));
  }
  std::optional<int64_t> Int(int i) const {
    if (sqlite3_column_type(s_, i) == SQLITE_NULL)
      return std::nullopt;
    return sqlite3_column_int64(s_, i);
  }

 private:
  sqlite3_stmt* s_ = nullptr;
  bool ok_ = false;
};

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
  for (;;) {
    if (!Run(db, "BEGIN IMMEDIATE", error))
      return false;
    const std::optional<int32_t> version = SchemaVersion(db, error);
    if (!version || *version >= kHistorySchemaVersion) {
      Run(db, "ROLLBACK", error);
      if (version && *version > kHistorySchemaVersion)
        error.message = "the history is of a newer version (" + std::to_string(*version) + ")";
      return version && *version == kHistorySchemaVersion;
    }
    const std::string step = std::string(kMigrations[*version]) +
                             "PRAGMA user_version = " + std::to_string(*version + 1) + ";";
    HistoryError step_error;
    if (!Run(db, step.c_str(), step_error) || !Run(db, "COMMIT", step_error)) {
      HistoryError ignored;
      Run(db, "ROLLBACK", ignored);
      error.message = "cannot update the history: " + step_error.message;
      return false;
    }
  }
}

// A transaction rolled back unless committed.
class Transaction {
 public:
  Transaction(sqlite3* db, HistoryError& error) : db_(db) {
    begun_ = Run(db, "BEGIN IMMEDIATE", error);
  }
  ~Transaction() {
    if (begun_) {
      HistoryError ignored;
      Run(db_, "ROLLBACK", ignored);
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  bool begun() const { return begun_; }
  bool Commit(HistoryError& error) {
    if (!Run(db_, "COMMIT", error))
      return false;
    begun_ = false;
    return true;
  }

 private:
  sqlite3* db_;
  bool begun_ = false;
};

struct ProbeRow {
  int64_t scan_id = 0;
  int64_t position = 0;
  int64_t when = 0;
  std::string key;
  std::string entry;
  std::string outcome;
  std::optional<std::string> banner;
  std::optional<int64_t> posting;
  std::optional<std::string> fingerprint;
  std::optional<int64_t> login;
};

struct GroupRow {
  std::string name;
  std::optional<int64_t> count;
  std::optional<int64_t> high;
};

ServerChanges ChangesBetween(const ProbeRow& before, const ProbeRow& after,
                             const std::vector<GroupRow>& groups_before,
                             const std::vector<GroupRow>& groups_after) {
  ServerChanges changes;
  changes.banner = before.banner != after.banner;
  changes.posting = before.posting != after.posting;
  changes.login = before.login && after.login && before.login != after.login;
  changes.certificate =
      before.fingerprint && after.fingerprint && before.fingerprint != after.fingerprint;
  const double days = static_cast<double>(after.when - before.when) / 86400.0;
  for (const GroupRow& old_group : groups_before) {
    const auto now = std::find_if(groups_after.begin(), groups_after.end(),
                                  [&](const GroupRow& g) { return g.name == old_group.name; });
    const bool carried = old_group.count.value_or(0) > 0;
    if (carried && (now == groups_after.end() || now->count.value_or(0) <= 0)) {
      changes.gone.push_back(old_group.name);
      continue;
    }
    if (now != groups_after.end() && old_group.high && now->high && days > 0)
      changes.growth.push_back(
          {old_group.name, static_cast<double>(*now->high - *old_group.high) / days});
  }
  return changes;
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

bool HistoryStore::RecordScan(const ScanRecord& scan, HistoryError& error) {
  Transaction transaction(db_, error);
  if (!transaction.begun())
    return false;
  Statement add_scan(db_,
                     "INSERT INTO scans(started, connections, timeout_seconds, source)"
                     " VALUES(?, ?, ?, ?)");
  Statement add_probe(db_,
                      "INSERT INTO probes VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  Statement add_group(db_, "INSERT INTO probe_groups VALUES(?, ?, ?, ?, ?, ?, ?)");
  if (!add_scan.ok() || !add_probe.ok() || !add_group.ok()) {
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
  const int64_t scan_id = sqlite3_last_insert_rowid(db_);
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
    bool ok = add_probe.StepOnce();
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
  return transaction.Commit(error);
}

std::optional<std::vector<ServerHistory>> HistoryStore::Servers(const std::string& key,
                                                                int64_t since,
                                                                HistoryError& error) {
  // Newest scan first within each server.
  Statement probes(db_,
                   "SELECT p.scan_id, p.position, s.started, p.key, p.entry, p.outcome, p.banner,"
                   " p.posting, p.certificate_fingerprint, p.login_required FROM probes p"
                   " JOIN scans s ON s.id = p.scan_id WHERE s.started >= ?1 AND (?2 = '' OR"
                   " p.key = ?2 OR substr(p.key, 1, length(?2) + 1) = ?2 || '/') ORDER BY p.key, "
                   "s.started DESC, p.scan_id DESC");
  Statement groups(db_,
                   "SELECT name, count, high FROM probe_groups WHERE scan_id = ? AND position = ?");
  if (!probes.ok() || !groups.ok()) {
    error.message = ErrorOf(db_, "cannot read the history");
    return std::nullopt;
  }
  probes.Bind(1, since);
  probes.Bind(2, key);
  std::vector<std::vector<ProbeRow>> by_server;
  int rc;
  while ((rc = sqlite3_step(probes.get())) == SQLITE_ROW) {
    ProbeRow row{*probes.Int(0),  *probes.Int(1), *probes.Int(2), *probes.Text(3), *probes.Text(4),
                 *probes.Text(5), probes.Text(6), probes.Int(7),  probes.Text(8),  probes.Int(9)};
    if (by_server.empty() || by_server.back().front().key != row.key)
      by_server.emplace_back();
    by_server.back().push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    error.message = ErrorOf(db_, "cannot read the history");
    return std::nullopt;
  }
  const auto groups_of = [&](const ProbeRow& probe) {
    std::vector<GroupRow> found;
    groups.Bind(1, probe.scan_id);
    groups.Bind(2, probe.position);
    while (sqlite3_step(groups.get()) == SQLITE_ROW)
      found.push_back({*groups.Text(0), groups.Int(1), groups.Int(2)});
    sqlite3_reset(groups.get());
    return found;
  };
  std::vector<ServerHistory> servers;
  for (const std::vector<ProbeRow>& rows : by_server) {
    ServerHistory server;
    server.key = rows.front().key;
    server.entry = rows.front().entry;
    server.first_seen = rows.back().when;
    std::vector<const ProbeRow*> answers;
    for (const ProbeRow& row : rows) {
      if (row.outcome == "answered")
        answers.push_back(&row);
    }
    for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(kRecentScans); ++i) {
      ++server.scans;
      server.answered += rows[i].outcome == "answered" ? 1 : 0;
    }
    if (!answers.empty()) {
      server.last_answered = answers.front()->when;
      server.banner = answers.front()->banner;
      if (answers.front()->posting)
        server.posting = *answers.front()->posting != 0;
    }
    if (answers.size() >= 2)
      server.changes =
          ChangesBetween(*answers[1], *answers[0], groups_of(*answers[1]), groups_of(*answers[0]));
    servers.push_back(std::move(server));
  }
  return servers;
}

std::optional<int64_t> HistoryStore::ForgetOlderThan(int64_t before, HistoryError& error) {
  Transaction transaction(db_, error);
  if (!transaction.begun())
    return std::nullopt;
  Statement forget(db_, "DELETE FROM scans WHERE started < ?");
  if (!forget.ok()) {
    error.message = ErrorOf(db_, "cannot trim the history");
    return std::nullopt;
  }
  forget.Bind(1, before);
  if (!forget.StepOnce()) {
    error.message = ErrorOf(db_, "cannot trim the history");
    return std::nullopt;
  }
  const int64_t removed = sqlite3_changes(db_);
  if (!transaction.Commit(error))
    return std::nullopt;
  return removed;
}

bool HistoryStore::Ban(const std::string& key, const std::string& entry, int64_t when,
                       HistoryError& error) {
  Statement ban(db_, "INSERT OR IGNORE INTO banned VALUES(?, ?, ?)");
  if (!ban.ok()) {
    error.message = ErrorOf(db_, "cannot ban");
    return false;
  }
  ban.Bind(1, key);
  ban.Bind(2, entry);
  ban.Bind(3, when);
  if (!ban.StepOnce()) {
    error.message = ErrorOf(db_, "cannot ban");
    return false;
  }
  return true;
}

std::optional<bool> HistoryStore::Unban(const std::string& key, HistoryError& error) {
  Statement unban(db_, "DELETE FROM banned WHERE key = ?");
  if (!unban.ok()) {
    error.message = ErrorOf(db_, "cannot unban");
    return std::nullopt;
  }
  unban.Bind(1, key);
  if (!unban.StepOnce()) {
    error.message = ErrorOf(db_, "cannot unban");
    return std::nullopt;
  }
  return sqlite3_changes(db_) > 0;
}

std::optional<std::vector<std::string>> HistoryStore::BannedKeys(HistoryError& error) {
  Statement banned(db_, "SELECT key FROM banned ORDER BY key");
  if (!banned.ok()) {
    error.message = ErrorOf(db_, "cannot read the banned servers");
    return std::nullopt;
  }
  std::vector<std::string> keys;
  while (sqlite3_step(banned.get()) == SQLITE_ROW)
    keys.push_back(*banned.Text(0));
  return keys;
}

}  // namespace orvandel
