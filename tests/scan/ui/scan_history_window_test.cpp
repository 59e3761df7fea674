// The window's scans in the scan history of its data folder: a finished scan is recorded in one
// transaction with what each probe found, beside another writer of the same file.
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/history/history_store.h"
#include "tests/scan/scan_fixture.h"

namespace orvandel::testing {
namespace {

// The first row of `sql` over the history at `path`, its columns as texts ("NULL" for none).
std::vector<std::string> FirstRow(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  std::vector<std::string> row;
  if (sqlite3_step(statement) == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return row;
}

int WindowScans(const std::string& path) {
  const std::vector<std::string> row =
      FirstRow(path, "SELECT count(*) FROM scans WHERE source = 'window'");
  return row.empty() ? -1 : std::stoi(row[0]);
}

TEST(ScanHistoryWindow, AFinishedScanIsRecordedBesideAnotherWriter) {
  NntpScript refusing;
  refusing.greeting = FakeLine("502 go away");
  ScanWindow scan({AnsweringScript({"alt.test"}), refusing});
  const std::string path = scan.fixture.dir.File("history.sqlite");
  scan.Prepare({LoopbackName(0), LoopbackName(1)}, {"alt.test", "alt.none"}, "5", "1");

  // Another program (orvandel-cli from cron) writes scans of its own all the while.
  std::atomic<bool> done{false};
  std::atomic<int> other_scans{0};
  std::thread other([&] {
    HistoryError error;
    auto store = HistoryStore::Open(path, error);
    ASSERT_NE(store, nullptr) << error.message;
    ServerRecord server;
    server.entry = server.key = "cli.example";
    server.outcome = "failed";
    while (!done.load()) {
      if (store->RecordScan({1, 1, 1, "cli", {server}}, error))
        ++other_scans;
    }
  });
  scan.Start();
  const bool over =
      WaitUntil([&] { return scan.page.scanStatusLabel.Text() == "Stopped "; }, 20000);
  done.store(true);
  other.join();  // before the wait for the program's threads, this one among them
  ASSERT_TRUE(over);
  ASSERT_TRUE(scan.WaitStopped());
  // The window's scan is written off the GUI thread, once the scan is over.
  ASSERT_TRUE(WaitUntil([&] { return WindowScans(path) == 1; }, 20000));

  EXPECT_EQ(FirstRow(path, "SELECT count(*) FROM scans WHERE source = 'cli'"),
            std::vector<std::string>{std::to_string(other_scans.load())});
  EXPECT_EQ(FirstRow(path,
                     "SELECT count(*), connections, timeout_seconds FROM scans"
                     " WHERE source = 'window'"),
            (std::vector<std::string>{"1", "1", "5"}));
  EXPECT_EQ(FirstRow(path,
                     "SELECT group_concat(entry || ' ' || outcome || ' ' ||"
                     " ifnull(banner, '-'), '|') FROM (SELECT * FROM probes"
                     " WHERE key != 'cli.example' ORDER BY position)"),
            std::vector<std::string>{LoopbackName(0) + " answered news.test ready|" +
                                     LoopbackName(1) + " refused go away"});
  EXPECT_EQ(FirstRow(path, "SELECT name, count, low, high FROM probe_groups ORDER BY name DESC"),
            (std::vector<std::string>{"alt.test", "1500", "1000", "2622"}));
  EXPECT_EQ(FirstRow(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

}  // namespace
}  // namespace orvandel::testing

namespace orvandel::testing {
namespace {

// Another program holds a write transaction on the history while the window's scan ends: the
// window goes on handling its events (a timer ticks) and the scan lands once the lock is let go.
TEST(ScanHistoryWindow, TheWindowDoesNotWaitForALockedHistory) {
  ScanWindow scan({AnsweringScript({"alt.test"})});
  const std::string path = scan.fixture.dir.File("history.sqlite");
  {
    HistoryError error;
    ASSERT_NE(HistoryStore::Open(path, error), nullptr) << error.message;
  }
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder,
                         "BEGIN IMMEDIATE; INSERT INTO scans(started, connections,"
                         " timeout_seconds, source) VALUES(1, 1, 1, 'cli')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  scan.Prepare({LoopbackName(0)}, {"alt.test"}, "5", "1");
  scan.Start();
  ASSERT_TRUE(WaitUntil([&] { return scan.page.scanStatusLabel.Text() == "Stopped "; }, 20000));
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(1);
  EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }, 20000));
  EXPECT_EQ(WindowScans(path), 0);  // still waiting for the lock
  ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(holder);
  EXPECT_TRUE(WaitUntil([&] { return WindowScans(path) == 1; }, 20000));
  EXPECT_EQ(FirstRow(path, "SELECT count(*) FROM scans WHERE source = 'cli'"),
            std::vector<std::string>{"1"});
  ASSERT_TRUE(scan.WaitStopped());
}

}  // namespace
}  // namespace orvandel::testing
