// The scan history on real SQLite files: the schema and its migrations, scans recorded and read
// back as first seen, last answered and changes, trimming, bans, two writers at once, and files
// the store must leave alone.
#include "app/history/history_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/history/server_key.h"
#include "tests/support/history_file.h"
#include "tests/support/temp_dir.h"

namespace orvandel {
namespace {

using test_support::OpenHistoryOrFail;
using test_support::ReadBytes;
using test_support::SqlConnection;
using test_support::SqlFirstRow;
using test_support::SqlNumber;
using test_support::TempDir;
using test_support::WriteBytes;

// In seconds, the unit of the scan times below, so that growth per day can be worked out by hand.
constexpr int64_t kDay = 86400;
// A fixed time instead of the clock's, so first-seen times and trim limits come out the same in
// every run.
constexpr int64_t kStart = 1'700'000'000;

// The key is derived from the entry, so two spellings of one server, such as with and without a
// port, fall under the same history.
ServerRecord Answered(const std::string& entry, const std::string& banner, int64_t high) {
  ServerRecord server;
  server.entry = entry;
  server.key = HistoryKeyOf(entry);
  server.outcome = "answered";
  server.banner = banner;
  server.posting = true;
  // With high = 100, alt.test runs from 91 to 100, ten numbers to match its count of 10. comp.misc
  // stays the same whatever `high` is, which gives the tests a group that does not grow.
  server.groups = {{"alt.test", 10, high - 9, high, std::nullopt},
                   {"comp.misc", 5, 1, 5, std::nullopt}};
  return server;
}

// Leaves banner, posting and groups unset, as there was no answer to take them from.
ServerRecord Failed(const std::string& entry) {
  ServerRecord server;
  server.entry = entry;
  server.key = HistoryKeyOf(entry);
  server.outcome = "failed";
  return server;
}

ScanRecord Scan(int64_t when, std::vector<ServerRecord> servers) {
  return ScanRecord{when, 15, 10, "cli", std::move(servers)};
}

// A failed ASSERT returns from this helper only: the test is marked as failed but goes on with its
// next line.
void Record(HistoryStore& store, const ScanRecord& scan) {
  HistoryError error;
  ASSERT_TRUE(store.RecordScan(scan, error)) << error.message;
}

// A limit of 0 lies before every scan time used here, so no scan is left out. A failed read gives
// an empty list as well as a test failure, so callers check the size before they index.
std::vector<ServerHistory> All(HistoryStore& store, const std::string& key = "") {
  HistoryError error;
  auto servers = store.Servers(key, 0, error);
  EXPECT_TRUE(servers) << error.message;
  return servers.value_or(std::vector<ServerHistory>{});
}

TEST(HistoryStoreTest, NewFileGetsTheSchemaInWalMode) {
  TempDir dir;
  const std::string path = dir.File("history.sqlite");
  { auto store = OpenHistoryOrFail(path); }
  // The store is closed by now: these values are read back from the file and not from the store's
  // own connection.
  EXPECT_EQ(SqlNumber(path, "PRAGMA user_version"), kHistorySchemaVersion);
  EXPECT_EQ(SqlNumber(path, "SELECT count(*) FROM sqlite_master WHERE name = 'probes'"), 1);
  // SQLite keeps WAL mode in the file itself, so a connection that never asked for it reports it
  // too.
  EXPECT_EQ(SqlFirstRow(path, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST(HistoryStoreTest, ReopeningKeepsWhatWasRecorded) {
  TempDir dir;
  const std::string path = dir.File("history.sqlite");
  // The store is a temporary that ends with this statement, so the next line really opens the file
  // again.
  Record(*OpenHistoryOrFail(path), Scan(kStart, {Answered("news.example", "ready", 100)}));
  auto store = OpenHistoryOrFail(path);
  EXPECT_EQ(All(*store).size(), 1u);
  EXPECT_EQ(SqlNumber(path, "PRAGMA user_version"), kHistorySchemaVersion);
}

// Files the store must not touch: it says why and leaves the bytes as they were.
TEST(HistoryStoreTest, RefusesFilesItCannotUseAndLeavesThemAlone) {
  // `name` also names the case's file, and `said` is a part of the message that has to turn up,
  // not the whole of it.
  struct Case {
    const char* name;
    std::string bytes;
    const char* said;
  };
  TempDir dir;
  const std::string newer = dir.File("newer.sqlite");
  {
    // Made with SQLite directly, since the store would write its own version number instead of 99.
    sqlite3* db = nullptr;
    sqlite3_open(newer.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t(x); PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    // Closed before the file is read as plain bytes, so that everything written is in it.
    sqlite3_close(db);
  }
  // The two are refused for different reasons: the text has no SQLite header at all, while the
  // other is a sound database whose version is too high.
  const std::vector<Case> cases = {
      {"text", std::string("servers, not a database\n") + std::string(5000, 'x'), "not a database"},
      {"newer", ReadBytes(newer), "newer version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(std::string(c.name) + ".history");
    WriteBytes(path, c.bytes);
    HistoryError error;
    EXPECT_EQ(HistoryStore::Open(path, error), nullptr);
    EXPECT_NE(error.message.find(c.said), std::string::npos) << error.message;
    // Even a switch to WAL mode would change bytes in the header, so the refusal has to come
    // before it. Comparing inside EXPECT_TRUE keeps a failure from printing thousands of bytes.
    EXPECT_TRUE(ReadBytes(path) == c.bytes) << "the file was changed";
  }
}

TEST(HistoryStoreTest, MigratesAnOlderFile) {
  TempDir dir;
  const std::string path = dir.File("history.sqlite");
  {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);  // version 0: an empty database
    sqlite3_close(db);
  }
  // A database that never set user_version reports 0, so opening has to bring it up from there.
  // Recording a scan then shows that the tables are there to be used, not just the version number.
  Record(*OpenHistoryOrFail(path), Scan(kStart, {Answered("news.example", "ready", 100)}));
  EXPECT_EQ(SqlNumber(path, "PRAGMA user_version"), kHistorySchemaVersion);
}

TEST(HistoryStoreTest, FirstSeenLastAnsweredAndRecentAnswers) {
  TempDir dir;
  auto store = OpenHistoryOrFail(dir.File("history.sqlite"));
  Record(*store, Scan(kStart, {Answered("news.example", "ready", 100), Failed("dead.example")}));
  // Another spelling of the same server: its key is news.example again, so this answer joins the
  // first one's history.
  Record(*store,
         Scan(kStart + kDay, {Answered("NEWS.example:119", "ready", 150), Failed("dead.example")}));
  Record(*store, Scan(kStart + 2 * kDay, {Failed("news.example")}));

  const std::vector<ServerHistory> servers = All(*store);
  ASSERT_EQ(servers.size(), 2u);
  // The list does not follow the scan's order: dead.example was recorded second and comes first.
  const ServerHistory& dead = servers[0];
  EXPECT_EQ(dead.key, "dead.example");
  EXPECT_EQ(dead.first_seen, kStart);
  EXPECT_FALSE(dead.last_answered);
  EXPECT_EQ(dead.scans, 2);
  EXPECT_EQ(dead.answered, 0);
  // Changes are told between two answers, and this server gave none.
  EXPECT_FALSE(dead.changes);

  const ServerHistory& news = servers[1];
  EXPECT_EQ(news.key, "news.example");
  EXPECT_EQ(news.entry, "news.example");
  EXPECT_EQ(news.first_seen, kStart);
  // The failed scan of the third day raises the number of scans to 3 but leaves the last answer at
  // the second day.
  EXPECT_EQ(news.last_answered, kStart + kDay);
  EXPECT_EQ(news.scans, 3);
  EXPECT_EQ(news.answered, 2);
  // The two answers are still compared although a failed scan came after them.
  ASSERT_TRUE(news.changes);
  EXPECT_FALSE(news.changes->banner);
  ASSERT_EQ(news.changes->growth.size(), 2u);
  EXPECT_EQ(news.changes->growth[0].name, "alt.test");
  // alt.test went from 100 to 150 in one day, so 50 a day. comp.misc stayed at 5 and is still
  // listed, with 0.
  EXPECT_DOUBLE_EQ(news.changes->growth[0].per_day, 50.0);
  EXPECT_DOUBLE_EQ(news.changes->growth[1].per_day, 0.0);
}

TEST(HistoryStoreTest, TwoServersOfOneHostKeepHistoriesOfTheirOwn) {
  TempDir dir;
  auto store = OpenHistoryOrFail(dir.File("history.sqlite"));
  // A plain and a TLS server of one host, as the probe keys them, in two scans.
  auto on_port = [](ServerRecord server, uint16_t port) {
    // Replaces the key made by HistoryKeyOf, which drops the port and would merge the two servers
    // into one history.
    server.key = ServerHistoryKey(server.entry, port);
    return server;
  };
  for (int64_t day = 0; day < 2; ++day) {
    Record(*store, Scan(kStart + day * kDay, {on_port(Answered("news.example", "plain", 100), 119),
                                              on_port(Failed("nntps://news.example"), 563)}));
  }
  // A key without a port finds every server of the host. The 5563 belongs to neither server and is
  // dropped by HistoryKeyOf, so both are still found.
  const std::vector<ServerHistory> servers = All(*store, HistoryKeyOf("NEWS.example:5563"));
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0].entry, "news.example");
  EXPECT_EQ(servers[0].scans, 2);
  EXPECT_EQ(servers[0].answered, 2);
  EXPECT_EQ(servers[1].entry, "nntps://news.example");
  EXPECT_EQ(servers[1].scans, 2);
  EXPECT_EQ(servers[1].answered, 0);
  EXPECT_EQ(HostOfServerHistoryKey(servers[1].key), "news.example");
  EXPECT_EQ(All(*store, ServerHistoryKey("news.example", 563)).size(), 1u);
}

TEST(HistoryStoreTest, ChangesSinceThePreviousAnswer) {
  TempDir dir;
  auto store = OpenHistoryOrFail(dir.File("history.sqlite"));
  ServerRecord before = Answered("news.example", "ready", 100);
  before.certificate_fingerprint = "aa";
  ServerRecord after = Answered("news.example", "ready again", 130);
  after.posting = false;
  after.certificate_fingerprint = "bb";
  // Missing from the later answer, the group is reported as gone and has no growth, which needs a
  // high number on both sides.
  after.groups.pop_back();  // comp.misc gone
  Record(*store, Scan(kStart, {before}));
  Record(*store, Scan(kStart + 2 * kDay, {after}));

  const std::vector<ServerHistory> servers = All(*store, "news.example");
  ASSERT_EQ(servers.size(), 1u);
  ASSERT_TRUE(servers[0].changes);
  const ServerChanges& changes = *servers[0].changes;
  EXPECT_TRUE(changes.banner);
  EXPECT_TRUE(changes.posting);
  EXPECT_TRUE(changes.certificate);
  EXPECT_EQ(changes.gone, std::vector<std::string>{"comp.misc"});
  ASSERT_EQ(changes.growth.size(), 1u);
  // From 100 to 130 in two days: 30 / 2 = 15 a day.
  EXPECT_DOUBLE_EQ(changes.growth[0].per_day, 15.0);
  EXPECT_EQ(servers[0].banner, "ready again");
  EXPECT_EQ(servers[0].posting, false);
}

TEST(HistoryStoreTest, SinceLeavesOlderScansOutAndForgetRemovesThem) {
  TempDir dir;
  const std::string path = dir.File("history.sqlite");
  auto store = OpenHistoryOrFail(path);
  Record(*store, Scan(kStart, {Answered("old.example", "ready", 10)}));
  Record(*store, Scan(kStart + 10 * kDay, {Answered("news.example", "ready", 10)}));
  HistoryError error;
  // A server whose scans all lie before the limit is left out altogether, not listed with empty
  // values.
  auto recent = store->Servers("", kStart + kDay, error);
  ASSERT_TRUE(recent);
  ASSERT_EQ(recent->size(), 1u);
  EXPECT_EQ((*recent)[0].key, "news.example");

  EXPECT_EQ(store->ForgetOlderThan(kStart + kDay, error), 1);
  EXPECT_EQ(All(*store).size(), 1u);
  // Each answered server was recorded with two groups, so four rows have become two: the trim
  // removes a scan's group rows along with it.
  EXPECT_EQ(SqlNumber(path, "SELECT count(*) FROM probe_groups"), 2);
  // Nothing left to remove is a count of 0, not a failure.
  EXPECT_EQ(store->ForgetOlderThan(kStart + kDay, error), 0);
}

TEST(HistoryStoreTest, BansAreKeptByKey) {
  TempDir dir;
  auto store = OpenHistoryOrFail(dir.File("history.sqlite"));
  HistoryError error;
  ASSERT_TRUE(store->Ban(HistoryKeyOf("nntp://News.Example:563"), "nntp://News.Example:563", kStart,
                         error));
  // Both spellings come to one key, so the second ban succeeds and the list still holds a single
  // entry.
  ASSERT_TRUE(store->Ban(HistoryKeyOf("news.example"), "news.example", kStart, error));
  EXPECT_EQ(store->BannedKeys(error), std::vector<std::string>{"news.example"});
  EXPECT_EQ(store->Unban(HistoryKeyOf("NEWS.EXAMPLE:119"), error), true);
  // False means the key was not banned; a failure would be an empty optional instead.
  EXPECT_EQ(store->Unban("news.example", error), false);
  EXPECT_EQ(store->BannedKeys(error), std::vector<std::string>{});
}

TEST(HistoryStoreTest, KeyIgnoresCasePortAndUrlForm) {
  for (const char* entry : {"news.example", "NEWS.example", "news.example:119", "news.example:563",
                            "nntp://news.example/", "news://News.Example:119"})
    EXPECT_EQ(HistoryKeyOf(entry), "news.example") << entry;
}

// Two processes each record scans on their own connection at once: every scan lands.
TEST(HistoryStoreTest, TwoWritersAtOnceBothLand) {
  TempDir dir;
  const std::string path = dir.File("history.sqlite");
  { auto store = OpenHistoryOrFail(path); }
  constexpr int kScansEach = 40;
  std::vector<pid_t> writers;
  for (int w = 0; w < 2; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      HistoryError error;
      auto store = HistoryStore::Open(path, error);
      // The child reports through its exit status, because a test failure noted in its copy of the
      // memory would never reach the parent.
      bool ok = store != nullptr;
      for (int i = 0; ok && i < kScansEach; ++i) {
        std::vector<ServerRecord> servers;
        for (int s = 0; s < 50; ++s)
          servers.push_back(Answered("s" + std::to_string(s) + ".w" + std::to_string(w), "ok", i));
        ok = store->RecordScan(Scan(kStart + i, servers), error);
      }
      ::_exit(ok ? 0 : 1);
    }
    // Both children are started before either is waited for; waiting here would run them one after
    // the other.
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(SqlNumber(path, "SELECT count(*) FROM scans"), 2 * kScansEach);
  // 2 writers x 40 scans x 50 servers = 4000 probes. One scan lost or half written would show in
  // the count.
  EXPECT_EQ(SqlNumber(path, "SELECT count(*) FROM probes"), 2 * kScansEach * 50);
  EXPECT_EQ(SqlFirstRow(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

// A writer that holds the lock past the busy time-out: the other gives up with a message.
TEST(HistoryStoreTest, LockedPastTheTimeOutFailsTheScanOnly) {
  TempDir dir;
  const std::string path = dir.File("history.sqlite");
  auto store = OpenHistoryOrFail(path);
  SqlConnection holder(path);
  // IMMEDIATE takes the write lock at once, without anything having to be written first.
  ASSERT_TRUE(holder.Run("BEGIN IMMEDIATE"));
  HistoryError error;
  // Opening succeeds under the other's lock because the schema is already there. The last argument
  // is the busy time-out, kept short so that the refusal comes soon.
  auto waiting = HistoryStore::Open(path, error, 50);
  ASSERT_NE(waiting, nullptr) << error.message;
  EXPECT_FALSE(waiting->RecordScan(Scan(kStart, {Failed("news.example")}), error));
  EXPECT_NE(error.message.find("locked"), std::string::npos) << error.message;
  holder.Close();  // its transaction rolled back
  // The same store records again once the lock is gone, so a refused scan does not spoil its
  // connection.
  EXPECT_TRUE(waiting->RecordScan(Scan(kStart, {Failed("news.example")}), error));
}

// Bans that another writer's lock keeps out, and a trim whose second step SQLite refuses: each
// fails with what it could not do and why, and the file keeps what it held.
TEST(HistoryStoreTest, ChangesTheFileRefusesSayWhyAndLoseNothing) {
  TempDir dir;
  const std::string path = dir.File("history.sqlite");
  Record(*OpenHistoryOrFail(path), Scan(kStart, {Failed("news.example")}));
  HistoryError error;
  auto store = HistoryStore::Open(path, error, 50);
  ASSERT_NE(store, nullptr) << error.message;
  ASSERT_TRUE(store->Ban("banned.example", "banned.example", kStart, error)) << error.message;
  {
    SqlConnection holder(path);
    ASSERT_TRUE(holder.Run("BEGIN IMMEDIATE"));
    EXPECT_FALSE(store->Ban("other.example", "other.example", kStart, error));
    // rfind from position 0 can only match at the start, so this checks how the message begins.
    EXPECT_EQ(error.message.rfind("cannot ban", 0), 0u) << error.message;
    EXPECT_NE(error.message.find("locked"), std::string::npos) << error.message;
    // Cleared so that the checks below cannot pass on the message left by the failed ban.
    error = {};
    EXPECT_EQ(store->Unban("banned.example", error), std::nullopt);
    EXPECT_EQ(error.message.rfind("cannot unban", 0), 0u) << error.message;
    EXPECT_NE(error.message.find("locked"), std::string::npos) << error.message;
  }
  {
    SqlConnection file(path);
    // Dropped while the store is open, since opening the file could set the table up again.
    ASSERT_TRUE(file.Run("DROP TABLE server_summaries"));
  }
  error = {};
  // The limit lies a day after the only scan, so the trim does have something to delete before it
  // fails; without a rollback the count below would be 0.
  EXPECT_EQ(store->ForgetOlderThan(kStart + kDay, error), std::nullopt);
  EXPECT_EQ(error.message.rfind("cannot trim the history", 0), 0u) << error.message;
  EXPECT_NE(error.message.find("server_summaries"), std::string::npos) << error.message;
  EXPECT_EQ(SqlNumber(path, "SELECT count(*) FROM scans"), 1);  // the trim's first step undone
  // Joining the keys into one text shows in one comparison that the earlier ban is kept and the
  // refused one is absent.
  EXPECT_EQ(SqlFirstRow(path, "SELECT group_concat(key) FROM banned"),
            std::vector<std::string>{"banned.example"});
}

// A process killed inside its transaction: the file stays valid with the earlier scans.
TEST(HistoryStoreTest, KilledMidScanLosesOnlyThatScan) {
  TempDir dir;
  const std::string path = dir.File("history.sqlite");
  Record(*OpenHistoryOrFail(path), Scan(kStart, {Answered("news.example", "ready", 10)}));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Plain SQL instead of RecordScan, so that the transaction can be left open without a COMMIT.
    sqlite3_exec(db,
                 "BEGIN IMMEDIATE; INSERT INTO scans(started, connections, timeout_seconds, "
                 "source) VALUES(1, 1, 1, 'cli');",
                 nullptr, nullptr, nullptr);
    for (int i = 0; i < 2000; ++i)
      sqlite3_exec(db,
                   "INSERT INTO probes(scan_id, position, key, entry, outcome, tls) "
                   "VALUES(last_insert_rowid(), random(), 'k', 'e', 'failed', 0)",
                   nullptr, nullptr, nullptr);
    // Sent only after the inserts; the child then pauses with its transaction open until it is
    // killed.
    const char byte = 1;
    (void)!::write(ready[1], &byte, 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  // Waits until the child is inside its transaction: killed any earlier, it might have written
  // nothing. SIGKILL leaves it no chance to roll back or close, so the next opening has to cope
  // with what is there.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  auto store = OpenHistoryOrFail(path);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(SqlNumber(path, "SELECT count(*) FROM scans"), 1);
  // The child's probes had the key 'k'; only news.example is listed, so none of them got through.
  EXPECT_EQ(All(*store).size(), 1u);
}

}  // namespace
}  // namespace orvandel
