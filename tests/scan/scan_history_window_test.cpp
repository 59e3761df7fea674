// The window's scans in the scan history of its data folder: a finished scan is recorded in one
// transaction with what each probe found, beside another writer of the same file.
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
