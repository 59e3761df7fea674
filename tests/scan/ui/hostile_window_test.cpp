// What the window shows stays bounded when servers send huge lines: the lines are kept whole
// for the exports, each list box row is drawn cut. Memory is the peak read from the process.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QImage>
#include <QScrollBar>

#include <string>
#include <vector>

#include "tests/scan/scan_fixture.h"
#include "tests/support/process_memory.h"

namespace orvandel::test_support {
namespace {

// 40 server log lines of a megabyte each: the server log holds each line whole, each row shows
// at most a few thousand characters, and drawing the log does not lay out megabytes. A server's
// greeting can no longer be that long (a status line over its limit fails the probe), so the
// megabyte comes with the entries: each names no host (it holds a blank), so none is probed and
// each is logged as written.
TEST(HugeLines, AMegabyteLogLineIsLoggedWholeAndShownCut) {
  const std::string entry = "127.0.0.1 " + std::string(1'000'000, 'x');
  ScanWindow scan({NntpScript{}});
  std::vector<std::string> hosts(40, entry);
  scan.Prepare(hosts, {}, "5", "15");
  scan.window.searchServersAction->trigger();
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped(60000));
  const PeakGrowth drawing;
  ListBox& log = scan.page.serverLogList;
  log.Flush();                            // every line reaches the widget
  for (int pass = 0; pass < 3; ++pass) {  // draw the rows shown, top, middle and end
    log.verticalScrollBar()->setValue(log.verticalScrollBar()->maximum() * pass / 2);
    (void)log.grab();
  }
  // Laying out the 40 megabyte lines took 37 MiB more (and half a minute); cut, nothing shows.
  // (Under a quarantine the text layouts of the cut rows, freed as drawn, add up instead.)
  if (!kFreedMemoryStaysResident) {
    EXPECT_LT(drawing.GrowthBytes(), 16 * kMiB);
  }

  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 40u);
  for (const std::string& line : lines)
    EXPECT_TRUE(line == entry + "   server not found") << line.size() << " bytes";
  const QAbstractItemModel& shown = *log.model();
  ASSERT_EQ(shown.rowCount(), 40);
  for (int row = 0; row < 40; ++row) {
    const QString cell = shown.data(shown.index(row, 0)).toString();
    EXPECT_LE(cell.size(), 4097);
    EXPECT_TRUE(cell.startsWith("127.0.0.1 xxx"));
    EXPECT_TRUE(cell.endsWith(QChar(0x2026)));
  }
}

}  // namespace
}  // namespace orvandel::test_support
