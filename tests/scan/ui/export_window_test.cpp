// The HTML report and the result list file, saved through the real window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scan/scan_fixture.h"
#include "tests/support/golden_report.h"
#include "tests/support/report_servers.h"

namespace orvandel::test_support {
namespace {

constexpr char kSessionFirst[] = "You have to complete a search session first.";

// Five presses are refused, and the messages are compared in order: the report and "Prune" before
// any scan, the report after "Clear", then both again while a second scan runs. "Clear" gets its
// own message, since a scan has ended by then but left nothing to show.
TEST(Report, RefusesBeforeAnyScanEndedAndWhenNothingIsShown) {
  NntpScript slow = AnsweringScript({"alt.test"});
  // Holds the second scan open long enough for the two clicks after its start to land while it
  // runs.
  slow.greeting.delay_ms = 300;
  ScanWindow scan({AnsweringScript({"alt.test"}), slow});
  scan.Prepare({"127.0.0.1"}, {"alt.test"}, "1", "1");
  scan.page.saveReportButton.click();  // right after start-up
  scan.page.pruneButton.click();
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  scan.page.clearButton.click();
  scan.page.saveReportButton.click();  // after "Clear"
  scan.Start();                        // the slow server: the scan runs
  scan.page.saveReportButton.click();
  scan.page.pruneButton.click();
  ASSERT_TRUE(scan.WaitStopped());
  EXPECT_EQ(scan.fixture.ui.messages(),
            (std::vector<std::string>{kSessionFirst, kSessionFirst, "Found nothing to display.",
                                      kSessionFirst, kSessionFirst}));
  // A refusal comes before the user is asked for a file name.
  EXPECT_TRUE(scan.fixture.ui.dialogs().empty());
  EXPECT_TRUE(scan.fixture.ui.opened().empty());
}

TEST(Report, WritesTheReportOfTheRowsAndOpensIt) {
  ScanWindow scan(FourKindsOfServers(AnsweringScript));
  const auto hosts = LoopbackNames(4);
  // The second newsgroup is one to be missed, and the third has characters that HTML must escape.
  scan.Prepare(hosts, {"alt.test", "alt.none", "alt.<b>&"}, "1", "1");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  // The third server fails, yet its name goes into the golden report below, while the fourth's
  // does not.
  ASSERT_EQ(scan.page.serverLogList.Lines()[2], hosts[2] + "   server not found");

  const std::string path = scan.fixture.dir.File("report.html");
  // The answer has to be waiting before the click, because the dialog is asked for during it.
  scan.fixture.ui.AnswerNextDialog(path);
  scan.page.saveReportButton.click();

  const auto dialogs = scan.fixture.ui.dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "Save and open html document");
  EXPECT_EQ(dialogs[0].file_name, "SearchResult.html");
  EXPECT_EQ(scan.fixture.ui.opened(), std::vector<std::string>{path});
  EXPECT_TRUE(scan.fixture.ui.messages().empty());

  // The whole file is compared byte for byte. Speeds vary between runs, so the first two rows'
  // speed cells are handed to the golden text.
  EXPECT_EQ(ReadBytes(path),
            GoldenReport({hosts[0], hosts[1], hosts[2]}, {*scan.RowAt(0)[2], *scan.RowAt(1)[2]}));
}

TEST(Report, RowsOfAnEarlierScanAreNotReportedAfterANewStart) {
  ScanWindow scan({AnsweringScript({"alt.test"})});
  scan.Prepare({"127.0.0.1"}, {"alt.test"}, "1", "1");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  // A new scan that probes nothing before it is stopped: its blocks list still holds the
  // first scan's block, but no row speaks for this scan.
  scan.page.connectionsField.setText("0");
  scan.Start();
  scan.page.stopButton.click();
  // Makes sure that the old block is still shown; with an empty list the report would be refused
  // and the check below would prove nothing.
  ASSERT_FALSE(scan.page.resultsList.Lines().empty());
  const std::string path = scan.fixture.dir.File("report.html");
  scan.fixture.ui.AnswerNextDialog(path);
  scan.page.saveReportButton.click();
  // The report is still written, but without a single server section.
  EXPECT_EQ(ReadBytes(path).find("<p><b>Server: </b>"), std::string::npos);
}

// The report covers as many wanted newsgroups as the required list holds when it is saved:
// after the scan its last line was deleted, so that newsgroup is left out, and a server that
// carried only that one is not reported.
TEST(Report, CoversTheRequiredListsCurrentCount) {
  // The first server carries both newsgroups and the second only "alt.b", which is the one removed
  // after the scan.
  ScanWindow scan({AnsweringScript({"alt.a", "alt.b"}), AnsweringScript({"alt.b"})});
  const auto hosts = LoopbackNames(2);
  scan.Prepare(hosts, {"alt.a", "alt.b"}, "1", "1");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  scan.window.defineNewsgroupsPage.requiredList.RemoveAt(1);
  const std::string path = scan.fixture.dir.File("report.html");
  scan.fixture.ui.AnswerNextDialog(path);
  scan.page.saveReportButton.click();
  const std::string report = ReadBytes(path);
  // The closing quote of the link is part of the search, so the newsgroup's name must end there.
  EXPECT_NE(report.find("news://" + hosts[0] + "/alt.a'"), std::string::npos);
  EXPECT_EQ(report.find("alt.b"), std::string::npos);
  EXPECT_EQ(report.find("news://" + hosts[1]), std::string::npos);
}

TEST(Report, AFailedWriteSaysWhichFileAndWhyAndOpensNothing) {
  ScanWindow scan({AnsweringScript({"alt.test"})});
  scan.Prepare({"127.0.0.1"}, {"alt.test"}, "1", "1");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  // The folder "missing" is never made, so the file cannot be opened for writing.
  const std::string path = scan.fixture.dir.File("missing/SearchResult.html");
  scan.fixture.ui.AnswerNextDialog(path);
  scan.page.saveReportButton.click();
  const auto messages = scan.fixture.ui.messages();
  ASSERT_EQ(messages.size(), 1u);
  // Finding the text at position 0 means that the message starts with it. The reason after it
  // comes from the system, so the next check asks only that there is one.
  EXPECT_EQ(messages[0].rfind("Could not save " + path + ": ", 0), 0u) << messages[0];
  EXPECT_GT(messages[0].size(), ("Could not save " + path + ": ").size());
  EXPECT_TRUE(scan.fixture.ui.opened().empty());
}

// An empty answer stands for a cancelled dialog. Both dialogs must have been shown, and neither
// may leave a file under its suggested name or a message.
TEST(Export, CancellingEitherDialogWritesAndOpensNothing) {
  ScanWindow scan({AnsweringScript({"alt.test"})});
  scan.Prepare({"127.0.0.1"}, {"alt.test"}, "1", "1");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  scan.fixture.ui.AnswerNextDialog(std::nullopt);
  scan.page.saveReportButton.click();
  scan.fixture.ui.AnswerNextDialog(std::nullopt);
  scan.window.saveSearchResultAction->trigger();
  EXPECT_EQ(scan.fixture.ui.dialogs().size(), 2u);
  EXPECT_TRUE(scan.fixture.ui.opened().empty());
  EXPECT_TRUE(scan.fixture.ui.messages().empty());
  EXPECT_FALSE(Exists(scan.fixture.dir.File("SearchResult.html")));
  EXPECT_FALSE(Exists(scan.fixture.dir.File("testresult.txt")));
}

TEST(ResultList, HoldsTheLinesOfTwoBlocksWithCrLf) {
  ScanWindow scan({AnsweringScript({"alt.test"})});
  scan.Prepare({"127.0.0.1", "127.1"}, {"alt.test"}, "1", "1");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  const std::string path = scan.fixture.dir.File("testresult.txt");
  scan.fixture.ui.AnswerNextDialog(path);
  scan.window.saveSearchResultAction->trigger();
  const auto dialogs = scan.fixture.ui.dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "Save As");
  EXPECT_EQ(dialogs[0].file_name, "testresult.txt");
  std::string expected;
  for (const auto& line : scan.page.resultsList.Lines())
    expected += line + "\r\n";
  // Two blocks of four lines: the heading, the banner, the newsgroup and a closing line of one
  // blank.
  EXPECT_EQ(scan.page.resultsList.Count(), 8);
  EXPECT_EQ(ReadBytes(path), expected);
  // The first block's closing blank line is kept in the file, directly before the second block's
  // heading.
  EXPECT_NE(expected.find("\r\n \r\n127.1     Speed"), std::string::npos);
  EXPECT_TRUE(scan.fixture.ui.opened().empty());
}

// No scan is run at all: unlike the report, the list is saved without a finished scan, and an
// empty one gives a file of no bytes.
TEST(ResultList, AnEmptyResultsListGivesAnEmptyFileAndAFailureIsReported) {
  ScanWindow scan({AnsweringScript({})});
  const std::string path = scan.fixture.dir.File("testresult.txt");
  scan.fixture.ui.AnswerNextDialog(path);
  scan.window.saveSearchResultAction->trigger();
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(ReadBytes(path), "");
  const std::string bad = scan.fixture.dir.File("missing/testresult.txt");
  scan.fixture.ui.AnswerNextDialog(bad);
  scan.window.saveSearchResultAction->trigger();
  const auto messages = scan.fixture.ui.messages();
  // One message for two saves: the empty list was written without complaint, and only the save
  // into a folder that does not exist is reported.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Could not save " + bad + ": ", 0), 0u) << messages[0];
}

}  // namespace
}  // namespace orvandel::test_support
