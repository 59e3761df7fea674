// Banned servers and the window's scan: an entry the history's banned list names, in any form,
// is never asked; it is logged as banned, leaves the servers left to test so that the scan
// completes, and keeps its place in the list (no mark for "Prune", no row, no history record).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scan/scan_fixture.h"
#include "tests/support/history_file.h"

namespace orvandel::test_support {
namespace {

using Lines = std::vector<std::string>;

TEST(BannedScanWindow, ABannedEntryIsSkippedAndLoggedAndTheScanCompletes) {
  ScanWindow scan({AnsweringScript({"alt.test"})});
  const std::string path = scan.fixture.dir.File("history.sqlite");
  ASSERT_NO_FATAL_FAILURE(BanInHistory(path, {"127.0.0.2"}));
  // Banned in another form than it is listed; listed between two answering servers.
  scan.Prepare({LoopbackName(0), "news://127.0.0.2/", LoopbackName(1)}, {"alt.test"}, "5", "1");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  EXPECT_EQ(scan.page.serverLogList.Lines(),
            (Lines{LoopbackName(0) + "   found 1 newsgroups", "news://127.0.0.2/   banned",
                   LoopbackName(1) + "   found 1 newsgroups"}));
  EXPECT_EQ(scan.status_texts.Texts().end()[-2], "0 servers left to test");
  EXPECT_EQ(scan.server.connections(), 2);
  EXPECT_EQ(scan.RowAt(1), ResultRow(5));  // nothing written
  ASSERT_TRUE(WaitUntil([&] { return SqlNumber(path, "SELECT count(*) FROM scans") == 1; }, 20000));
  EXPECT_EQ(SqlNumber(path, "SELECT count(*) FROM probes"), 2);
  EXPECT_EQ(SqlNumber(path, "SELECT count(*) FROM probes WHERE entry LIKE '%127.0.0.2%'"), 0);
  // It is no unresponsive server: "Prune" keeps it.
  scan.page.pruneButton.click();
  EXPECT_EQ(scan.servers.serverList.Entries(),
            (Lines{LoopbackName(0), "news://127.0.0.2/", LoopbackName(1)}));
}

// Every entry banned: nothing is asked, and the scan completes all the same.
TEST(BannedScanWindow, AScanOfBannedEntriesOnlyCompletes) {
  ScanWindow scan({AnsweringScript({"alt.test"})});
  ASSERT_NO_FATAL_FAILURE(
      BanInHistory(scan.fixture.dir.File("history.sqlite"), {"127.0.0.2", "127.0.0.3"}));
  scan.Prepare({"127.0.0.2", "127.0.0.3:8119"}, {"alt.test"}, "5", "3");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  EXPECT_EQ(scan.page.serverLogList.Lines(),
            (Lines{"127.0.0.2   banned", "127.0.0.3:8119   banned"}));
  EXPECT_EQ(scan.server.connections(), 0);
}

}  // namespace
}  // namespace orvandel::test_support
