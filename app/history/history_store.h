// The scan history: every scan's findings per server, kept in one SQLite file (history.sqlite in
// the data folder) that the window and orvandel-cli write alike. WAL journal and a busy time-out,
// so two writers at once both land and neither waits without end; one transaction per scan, so a
// scan cut off (kill -9) loses only its own records. No password is ever stored.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvandel {

// The schema version this build writes (PRAGMA user_version).
inline constexpr int32_t kHistorySchemaVersion = 2;
// How long a writer waits for another's lock before it gives up.
inline constexpr int32_t kHistoryBusyTimeoutMs = 5000;

struct GroupRecord {
  std::string name;               // the wanted newsgroup
  std::optional<int64_t> count;   // the server's estimated count
  std::optional<int64_t> low;     // first article number
  std::optional<int64_t> high;    // last article number
  std::optional<int64_t> oldest;  // oldest article's date (Unix seconds), when asked
};

struct ServerRecord {
  std::string entry;                                // the server list's line, as written
  std::string key;                                  // the server it names (ServerHistoryKey)
  std::string outcome;                              // "answered", "refused", "unreadable", "failed"
  std::optional<int64_t> latency_ms;                // time to the greeting, once measured
  std::optional<double> speed;                      // the speed figure of the speed cell
  std::optional<std::string> banner;                // the greeting from its fifth character on
  std::optional<bool> posting;                      // 200 (true) or 201 (false)
  bool tls = false;                                 // spoken to inside TLS
  std::optional<bool> certificate_verified;         // the TLS verdict
  std::optional<std::string> certificate_problems;  // the verdict's problems, ", "-joined
  std::optional<std::string> certificate_fingerprint;  // SHA-256 of the certificate, hex
  std::optional<std::string> tls_version;              // "TLSv1.3", ...
  std::optional<std::string> capabilities;             // CAPABILITIES lines, "\n"-joined
  std::optional<bool> login_required;                  // 480 to a command before login
  std::vector<GroupRecord> groups;                     // the wanted newsgroups' findings
};

struct ScanRecord {
  int64_t when = 0;  // the scan's start, Unix seconds
  int32_t connections = 0;
  int32_t timeout_seconds = 0;
  std::string source;  // "cli" or "window"
  std::vector<ServerRecord> servers;
};

// What changed on a server between its previous answer and its last one.
struct GroupGrowth {
  std::string name;
  double per_day = 0;  // new articles per day, from the growth of the high number
};
struct ServerChanges {
  bool banner = false;
  bool posting = false;
  bool login = false;
  bool certificate = false;         // the fingerprint differs: a warning
  std::vector<std::string> gone;    // wanted groups it carried before and carries no more
  std::vector<GroupGrowth> growth;  // groups whose high number was known both times
};

struct ServerHistory {
  std::string key;
  std::string entry;                     // the entry of its last scan
  int64_t first_seen = 0;                // its first scan
  std::optional<int64_t> last_answered;  // its last answered scan
  int32_t scans = 0;                     // scans of it looked at (at most kRecentScans)
  int32_t answered = 0;                  // of those, how many it answered
  std::optional<std::string> banner;     // of its last answer
  std::optional<bool> posting;           // of its last answer
  std::optional<ServerChanges> changes;  // once it answered twice
};

// How many of a server's last scans "answered in" counts over.
inline constexpr int32_t kRecentScans = 10;

// What went wrong with the history file, said once; the program goes on without history.
struct HistoryError {
  std::string message;
};

class HistoryStore {
 public:
  // Opens or makes the file at `path` (links followed only by the link rule, the last name
  // never), migrating an older schema. Fails on a file of a newer schema, one that is no
  // database, or one locked past `busy_timeout_ms`; such a file is left as it is.
  static std::unique_ptr<HistoryStore> Open(const std::string& path, HistoryError& error,
                                            int32_t busy_timeout_ms = kHistoryBusyTimeoutMs);
  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // Records one scan in one transaction. Returns false (and says why) when it did not land.
  bool RecordScan(const ScanRecord& scan, HistoryError& error);
  // Per server whose key is `key`, or whose host's key it is (every server when empty), from its
  // scans since `since`.
  std::optional<std::vector<ServerHistory>> Servers(const std::string& key, int64_t since,
                                                    HistoryError& error);
  // Removes the scans before `before`, and servers left with none. Returns the scans removed.
  std::optional<int64_t> ForgetOlderThan(int64_t before, HistoryError& error);

  // The banned servers, by key; `entry` as the user wrote it.
  bool Ban(const std::string& key, const std::string& entry, int64_t when, HistoryError& error);
  // Returns whether the key was banned.
  std::optional<bool> Unban(const std::string& key, HistoryError& error);
  std::optional<std::vector<std::string>> BannedKeys(HistoryError& error);

 private:
  explicit HistoryStore(sqlite3* db) : db_(db) {}
  sqlite3* db_;  // owned: closed with the store
};

}  // namespace orvandel
