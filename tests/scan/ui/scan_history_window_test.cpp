// The window's scans in the scan history of its data folder: a finished scan is recorded in one
// transaction with what each probe found, beside another writer of the same file.
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/history/history_store.h"
#include "tests/scan/scan_fixture.h"
#include "tests/support/history_file.h"

namespace orvandel::test_support {
namespace {

int WindowScans(const std::string& path) {
  const std::vector<std::string> row =
      SqlFirstRow(path, "SELECT count(*) FROM scans WHERE source = 'window'");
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
    auto store = OpenHistoryOrFail(path);
    ASSERT_NE(store, nullptr);
    const ScanRecord cli_scan = OneFailedServerScan("cli.example");
    HistoryError error;
    while (!done.load()) {
      if (store->RecordScan(cli_scan, error))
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

  EXPECT_EQ(SqlFirstRow(path, "SELECT count(*) FROM scans WHERE source = 'cli'"),
            std::vector<std::string>{std::to_string(other_scans.load())});
  EXPECT_EQ(SqlFirstRow(path,
                        "SELECT count(*), connections, timeout_seconds FROM scans"
                        " WHERE source = 'window'"),
            (std::vector<std::string>{"1", "1", "5"}));
  EXPECT_EQ(SqlFirstRow(path,
                        "SELECT group_concat(entry || ' ' || outcome || ' ' ||"
                        " ifnull(banner, '-'), '|') FROM (SELECT * FROM probes"
                        " WHERE key != 'cli.example' ORDER BY position)"),
            std::vector<std::string>{LoopbackName(0) + " answered news.test ready|" +
                                     LoopbackName(1) + " refused go away"});
  EXPECT_EQ(SqlFirstRow(path, "SELECT name, count, low, high FROM probe_groups ORDER BY name DESC"),
            (std::vector<std::string>{"alt.test", "1500", "1000", "2622"}));
  EXPECT_EQ(SqlFirstRow(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

}  // namespace
}  // namespace orvandel::test_support

namespace orvandel::test_support {
namespace {

// Another program holds a write transaction on the history while the window's scan ends: the
// window goes on handling its events (a timer ticks) and the scan lands once the lock is let go.
TEST(ScanHistoryWindow, TheWindowDoesNotWaitForALockedHistory) {
  ScanWindow scan({AnsweringScript({"alt.test"})});
  const std::string path = scan.fixture.dir.File("history.sqlite");
  ASSERT_NE(OpenHistoryOrFail(path), nullptr);
  SqlConnection holder(path);
  ASSERT_TRUE(
      holder.Run("BEGIN IMMEDIATE; INSERT INTO scans(started, connections, timeout_seconds, source)"
                 " VALUES(1, 1, 1, 'cli')"));
  scan.Prepare({LoopbackName(0)}, {"alt.test"}, "5", "1");
  scan.Start();
  ASSERT_TRUE(WaitUntil([&] { return scan.page.scanStatusLabel.Text() == "Stopped "; }, 20000));
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(1);
  EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }, 20000));
  EXPECT_EQ(WindowScans(path), 0);  // still waiting for the lock
  ASSERT_TRUE(holder.Run("COMMIT"));
  holder.Close();
  EXPECT_TRUE(WaitUntil([&] { return WindowScans(path) == 1; }, 20000));
  EXPECT_EQ(SqlFirstRow(path, "SELECT count(*) FROM scans WHERE source = 'cli'"),
            std::vector<std::string>{"1"});
  ASSERT_TRUE(scan.WaitStopped());
}

}  // namespace
}  // namespace orvandel::test_support
