// Scans through the real window offscreen: "Start", the probes' results, log lines and status
// label, "Stop", "Clear", "Go to selection" and the settings.
#include <gtest/gtest.h>

#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/scan/scan_fixture.h"
#include "tests/support/silent_address.h"
#include "tests/support/thread_refusal.h"

namespace orvandel::test_support {
namespace {

const std::vector<std::string> kGroups = {"alt.test", "alt.other"};

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(Scan, FillsResultsLogLabelMarksAndLineTableInServerOrder) {
  NntpScript both = AnsweringScript(kGroups);
  NntpScript no_posting = AnsweringScript({"alt.other"}, "ready (no posting)");
  no_posting.greeting = FakeLine("201 ready (no posting)");
  NntpScript refused;
  refused.greeting = FakeLine("502 access denied");
  NntpScript empty_groups;
  empty_groups.groups["alt.test"] = FakeLine("211 0 0 0 alt.test");
  ScanWindow scan({both, no_posting, refused, empty_groups});
  const auto hosts = LoopbackNames(4);
  scan.Prepare(hosts, kGroups, "1", "1");  // one worker: servers are probed in list order
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());

  EXPECT_EQ(scan.ResultLines(), (std::vector<std::string>{
                                    hosts[0] + "     Speed# k/sec   post: Yes",
                                    "news.test ready",
                                    "        alt.test    1500 to 1622 articles",
                                    "        alt.other    1500 to 1622 articles",
                                    " ",
                                    hosts[1] + "     Speed# k/sec   post: No",
                                    "ready (no posting)",
                                    "        alt.other    1500 to 1622 articles",
                                    " ",
                                }));
  EXPECT_EQ(scan.LineAddresses(),
            (std::vector<std::string>{
                "news://" + hosts[0], "news://" + hosts[0], "news://" + hosts[0] + "/alt.test",
                "news://" + hosts[0] + "/alt.other", "news://" + hosts[0], "news://" + hosts[1],
                "news://" + hosts[1], "news://" + hosts[1] + "/alt.other", "news://" + hosts[1]}));
  EXPECT_EQ(scan.page.serverLogList.Lines(),
            (std::vector<std::string>{
                hosts[0] + "   found 2 newsgroups", hosts[1] + "   found 1 newsgroups",
                hosts[2] + "   access denied", hosts[3] + "   found 0 newsgroups"}));
  EXPECT_EQ(scan.status_texts.Texts().end()[-2], "0 servers left to test");
  EXPECT_TRUE(scan.page.state().Halted());
  const ResultRow zero = scan.RowAt(3);
  ASSERT_EQ(zero.size(), 6u);
  EXPECT_EQ(zero[4], "0 to 0");
  EXPECT_EQ(scan.RowAt(2), ResultRow(6));  // refused: nothing written
  // Servers that do not list capabilities: today's conversation, and for each newsgroup its
  // oldest article's date asked with its GROUP (XHDR of the article it makes current), then,
  // where it has articles and that gave none, by HEAD while it is selected.
  EXPECT_EQ(
      scan.server.commands(),
      (std::vector<std::string>{
          "capabilities", "group alt.test",  "xhdr Date", "head 1000",       "group alt.other",
          "xhdr Date",    "head 1000",       "list",      "capabilities",    "group alt.test",
          "xhdr Date",    "group alt.other", "xhdr Date", "head 1000",       "list",
          "capabilities", "group alt.test",  "xhdr Date", "group alt.other", "xhdr Date",
          "list"}));
  // Only the refusing server is marked unresponsive.
  EXPECT_EQ(scan.PruneUnresponsive(), std::vector<std::string>{hosts[2]});
}

// Every kind of bad server ends only its own probe; the good ones among them are reported whole.
TEST(Scan, BadServersEndOnlyTheirOwnProbe) {
  struct BadServer {
    NntpScript script;
    std::string log;  // what follows the host name in the log line
  };
  auto script = [](auto change) {
    NntpScript s = AnsweringScript({"alt.test"});
    change(s);
    return s;
  };
  const std::vector<BadServer> servers = {
      {AnsweringScript({"alt.test"}), "   found 1 newsgroups"},
      {script([](NntpScript& s) {
         s.greeting = FakeReply{"", FakeEnd::kClose};
       }),
       "   unreadable greeting"},
      {script([](NntpScript& s) { s.greeting = FakeLine(""); }), "   unreadable greeting"},
      {script([](NntpScript& s) { s.greeting = FakeLine("2000 x"); }), "    x"},
      {script(
           [](NntpScript& s) { s.greeting = FakeReply{std::string("\x7f\xff\x00\x01\r\n", 6)}; }),
       "   unreadable greeting"},
      {script([](NntpScript& s) { s.groups["alt.test"] = FakeLine("211 lots 1 9 alt.test"); }),
       "   found 0 newsgroups"},
      {script([](NntpScript& s) { s.groups["alt.test"] = FakeLine("211 9 1 2147483648"); }),
       "   found 1 newsgroups"},
      {script([](NntpScript& s) {
         s.list = FakeReply{"215 list follows\r\nalt.test 2 1 y\r\nalt.", FakeEnd::kReset};
       }),
       "   server not found"},
      {script([](NntpScript& s) {
         s.greeting = FakeReply{"200 no end", FakeEnd::kStall};
       }),
       "   server not found"},
      {script([](NntpScript& s) { s.greeting = FakeSilence(); }), "   server not found"},
      {AnsweringScript({"alt.test"}), "   found 1 newsgroups"},
  };
  std::vector<NntpScript> scripts;
  std::vector<std::string> expected_log;
  for (const auto& server : servers) {
    scripts.push_back(server.script);
    expected_log.push_back("127.0.0.1" + server.log);
  }
  ScanWindow scan(scripts);
  const int count = static_cast<int>(servers.size());
  scan.Prepare(std::vector<std::string>(servers.size(), "127.0.0.1"), {"alt.test"}, "1",
               std::to_string(count));
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());

  EXPECT_EQ(Sorted(scan.page.serverLogList.Lines()), Sorted(expected_log));
  EXPECT_EQ(scan.status_texts.Texts().end()[-2], "0 servers left to test");
  // Three blocks (two good servers and the one whose count parsed before an overflow); each
  // stands whole, with its separator last.
  const std::vector<std::string> lines = scan.ResultLines();
  const std::vector<std::string> good = {"127.0.0.1     Speed# k/sec   post: Yes",
                                         "news.test ready",
                                         "        alt.test    1500 to 1622 articles", " "};
  const std::vector<std::string> counted_only = {"127.0.0.1     Speed# k/sec   post: Yes",
                                                 "news.test ready", " "};
  ASSERT_EQ(lines.size(), 11u);
  int good_blocks = 0;
  for (size_t k = 0; k < lines.size();) {
    const auto& block = lines[k + 2] == " " ? counted_only : good;
    ASSERT_TRUE(std::equal(block.begin(), block.end(), lines.begin() + static_cast<long>(k)));
    if (&block == &good)
      ++good_blocks;
    k += block.size();
  }
  EXPECT_EQ(good_blocks, 2);
  EXPECT_EQ(scan.server.open_connections(), 0);
  EXPECT_EQ(scan.PruneUnresponsive().size(), 7u);  // every server logged as failed
}

TEST(Scan, RunsAsManyConnectionsAtOnceAsTheSettingSaysAndCountsDown) {
  NntpScript slow = AnsweringScript({"alt.test"});
  slow.reply_delay_ms = 60;
  ScanWindow scan({slow});
  scan.Prepare(LoopbackNames(10), {"alt.test"}, "5", "3");
  scan.Start();
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Testing 10 servers");
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::string text = scan.page.scanStatusLabel.Text();
        if (seen.empty() || seen.back() != text)
          seen.push_back(text);
        return text == "Stopped ";
      },
      20000));
  EXPECT_EQ(scan.server.max_busy_conversations(), 3);
  EXPECT_EQ(scan.server.connections(), 10);
  // The label only counts down between "Testing 10 servers" and "Stopped ".
  int left = 10;
  for (const std::string& text : seen) {
    if (text == "Testing 10 servers" || text == "Stopped ")
      continue;
    const size_t end = text.find(" servers left to test");
    ASSERT_NE(end, std::string::npos) << text;
    const int now = std::stoi(text.substr(0, end));
    EXPECT_LT(now, left) << text;
    left = now;
  }
  EXPECT_EQ(scan.page.serverLogList.Count(), 10);
}

TEST(Scan, OneServerWithFifteenConnectionsStartsOneWorker) {
  ScanWindow scan({AnsweringScript({"alt.test"})});
  scan.Prepare({"127.0.0.1"}, {"alt.test"}, "1", "15");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  EXPECT_EQ(scan.server.connections(), 1);
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Stopped ");
}

TEST(Scan, SettingsThatAreNotNumbersStartNothing) {
  for (const auto& [timeout, connections] : std::vector<std::pair<std::string, std::string>>{
           {"10 ", "15"}, {"", "15"}, {"10", "+3"}, {"10", "99999999999"}, {"1.5", "3"}}) {
    ScanWindow scan({AnsweringScript({})});
    scan.Prepare({"127.0.0.1"}, {}, timeout, connections);
    scan.Start();
    EXPECT_TRUE(scan.NoWorkerRuns());  // a worker's thread starts within "Start"
    EXPECT_EQ(scan.page.scanStatusLabel.Text(), "")
        << "'" << timeout << "' '" << connections << "'";
    EXPECT_EQ(scan.server.connections(), 0);
    EXPECT_TRUE(scan.fixture.ui.messages().empty());
  }
  // A character beyond ISO 8859-1 is no digit, even where its low 8 bits would be one.
  ScanWindow scan({AnsweringScript({})});
  scan.Prepare({"127.0.0.1"}, {}, "1", "1");
  scan.page.connectionsField.setText(QString(QChar(0x0131)));  // low 8 bits: '1'
  scan.Start();
  EXPECT_TRUE(scan.NoWorkerRuns());
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "");
  EXPECT_EQ(scan.server.connections(), 0);
}

TEST(Scan, AnEmptyServerListSaysSo) {
  ScanWindow scan({AnsweringScript({})});
  scan.Prepare({}, {"alt.test"});
  scan.Start();
  EXPECT_EQ(scan.fixture.ui.messages(), std::vector<std::string>{"No servers found."});
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "");
}

TEST(Scan, NoConnectionsStartsNoWorkerUntilStop) {
  ScanWindow scan({AnsweringScript({})});
  scan.Prepare({"127.0.0.1"}, {}, "1", "0");
  scan.Start();
  EXPECT_TRUE(scan.NoWorkerRuns());
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Searching... ");
  EXPECT_EQ(scan.server.connections(), 0);
  EXPECT_FALSE(scan.page.state().Halted());
  scan.page.stopButton.click();
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Stopped ");
  EXPECT_TRUE(scan.page.state().Halted());
}

TEST(Scan, WithoutWantedNewsgroupsOnlyLogs) {
  ScanWindow scan({AnsweringScript({})});
  scan.Prepare({"127.0.0.1", "127.1"}, {}, "1", "1");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  EXPECT_EQ(
      scan.page.serverLogList.Lines(),
      (std::vector<std::string>{"127.0.0.1   found 0 newsgroups", "127.1   found 0 newsgroups"}));
  EXPECT_EQ(scan.page.resultsList.Count(), 0);
}

TEST(Scan, ARowHoldsACellForEveryWantedNewsgroupBeyondSixteen) {
  std::vector<std::string> groups;
  for (int y = 0; y < 20; ++y)
    groups.push_back("alt.group" + std::to_string(y));
  NntpScript script;
  script.groups["alt.group17"] = FakeLine("211 5 1 9 alt.group17");
  script.groups["alt.group19"] = FakeLine("211 6 1 9 alt.group19");
  ScanWindow scan({script});
  scan.Prepare({"127.0.0.1"}, groups, "1", "1");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  EXPECT_EQ(
      scan.ResultLines(),
      (std::vector<std::string>{"127.0.0.1     Speed# k/sec   post: Yes", "fake news server ready",
                                "        alt.group17    5 to 8 articles",
                                "        alt.group19    6 to 8 articles", " "}));
  EXPECT_EQ(scan.RowAt(0).size(), 24u);
  EXPECT_EQ(scan.LineAddresses()[3], "news://127.0.0.1/alt.group19");
}

TEST(Scan, MoreThanTwoThousandResultLinesEachKeepTheirAddress) {
  ScanWindow scan({AnsweringScript({"alt.test"})});
  const std::vector<std::string> many = AlternatingLoopback(600);
  scan.Prepare(many, {"alt.test"}, "5", "20");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped(60000));
  ASSERT_EQ(scan.page.resultsList.Count(), 2400);
  const std::vector<std::string> lines = scan.page.resultsList.Lines();
  const std::vector<std::string> addresses = scan.LineAddresses();
  ASSERT_EQ(addresses.size(), lines.size());
  for (size_t k = 0; k < lines.size(); k += 4) {
    const std::string host = lines[k].substr(0, lines[k].find(' '));
    EXPECT_EQ(addresses[k + 2], "news://" + host + "/alt.test") << k;
    EXPECT_EQ(addresses[k + 3], "news://" + host) << k;
  }
  scan.Activate(scan.page.resultsList, 2399);
  EXPECT_EQ(scan.fixture.ui.opened().back(), addresses[2399]);
}

TEST(Scan, GoToSelectionOpensTheSelectedLinesOwnAddressAcrossTwoScans) {
  ScanWindow scan({AnsweringScript({"alt.test"})});
  scan.Prepare({"127.0.0.1"}, {"alt.test"}, "1", "1");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  scan.Prepare({"127.1"}, {"alt.test"}, "1", "1");
  scan.Start();
  ASSERT_TRUE(WaitUntil([&] { return scan.page.resultsList.Count() == 8; }));
  ASSERT_TRUE(scan.WaitStopped());

  scan.page.goToSelectionButton.click();  // no selection: nothing
  EXPECT_TRUE(scan.fixture.ui.opened().empty());
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "news://127.0.0.1"}, {1, "news://127.0.0.1"}, {2, "news://127.0.0.1/alt.test"},
      {3, "news://127.0.0.1"}, {4, "news://127.1"},     {6, "news://127.1/alt.test"},
      {7, "news://127.1"}};
  for (const auto& [line, address] : cases) {
    scan.page.resultsList.Select(line);
    scan.page.goToSelectionButton.click();
    EXPECT_EQ(scan.fixture.ui.opened().back(), address) << line;
  }
  scan.Activate(scan.page.resultsList, 6);
  EXPECT_EQ(scan.fixture.ui.opened().back(), "news://127.1/alt.test");
  const size_t opened = scan.fixture.ui.opened().size();
  scan.Activate(scan.page.serverLogList, 0);  // the server log list box's action does nothing
  EXPECT_EQ(scan.fixture.ui.opened().size(), opened);
}

TEST(Scan, ClearEmptiesBothListsAndTheLineCount) {
  ScanWindow scan({AnsweringScript({"alt.test"})});
  scan.Prepare({"127.0.0.1"}, {"alt.test"}, "1", "1");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  scan.page.clearButton.click();
  EXPECT_EQ(scan.page.resultsList.Count(), 0);
  EXPECT_EQ(scan.page.serverLogList.Count(), 0);
  EXPECT_TRUE(scan.LineAddresses().empty());
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Stopped ");
  EXPECT_EQ(scan.RowAt(0).size(), 5u);  // the results lines go; the row stays
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  EXPECT_EQ(scan.LineAddresses().front(), "news://127.0.0.1");
  EXPECT_EQ(scan.page.resultsList.Count(), 4);
}

// A probe first empties its server's row: nothing an earlier probe left is shown again.
TEST(Scan, EarlierRowsDoNotLeakIntoALaterProbe) {
  NntpScript first = AnsweringScript({"alt.test"});
  NntpScript second;
  second.groups["alt.other"] = FakeLine("211 3 1 2 alt.other");
  NntpScript refused;
  refused.greeting = FakeLine("502 go away");
  ScanWindow scan({first, second, refused});
  scan.Prepare({"127.0.0.1"}, {"alt.test", "alt.other"}, "1", "1");
  for (int run = 0; run < 2; ++run) {
    scan.Start();
    ASSERT_TRUE(scan.WaitStopped());
  }
  const std::vector<std::string> lines = scan.ResultLines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[6], "        alt.other    3 to 1 articles");  // and no alt.test line
  EXPECT_EQ(scan.RowAt(0)[4], std::nullopt);
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  EXPECT_EQ(scan.RowAt(0), ResultRow(6));  // refused this time: the row is empty
}

// "Start" copies the server list box into the table without rebuilding the box: the line the
// user selected and the place scrolled to stay.
TEST(Scan, StartKeepsTheServerListsSelectionAndScrollPosition) {
  ScanWindow scan({AnsweringScript({})});
  scan.Prepare(LoopbackNames(80), {}, "1", "0");  // no connection: nothing is probed
  ListBox& list = scan.servers.serverListBox;
  list.Select(60);
  list.scrollTo(list.model()->index(60, 0));
  const int scrolled = list.verticalScrollBar()->value();
  ASSERT_GT(scrolled, 0);
  scan.Start();
  list.Flush();  // whatever "Start" changed in the list box reaches the widget
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Searching... ");
  EXPECT_EQ(list.SelectedIndex(), 60);
  EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);
  EXPECT_EQ(scan.servers.serverList.Count(), 80);
  scan.page.stopButton.click();
}

// The listing is read up to its 100th line (the status line counts) or its end line: a server
// that sends 100 lines and then waits is answered; one that sends 99 and waits times out.
TEST(Scan, TheListingIsReadToItsHundredthLine) {
  struct Case {
    int group_lines;  // after the status line; no end line, then the server waits
    std::string log;
  };
  for (const Case& c : {Case{99, "   found 0 newsgroups"}, Case{98, "   server not found"}}) {
    NntpScript script = AnsweringScript({});
    script.list = FakeListing(c.group_lines, false, FakeEnd::kStall);
    ScanWindow scan({script});
    scan.Prepare({"127.0.0.1"}, {}, "1", "1");
    scan.Start();
    ASSERT_TRUE(scan.WaitStopped());
    EXPECT_EQ(scan.page.serverLogList.Lines(), std::vector<std::string>{"127.0.0.1" + c.log})
        << c.group_lines;
  }
}

// The speed counts the characters of the listing's lines, not their line ends. 100 lines of 5
// characters in all (99 of them empty, each with CR LF) arrive no sooner than 200 ms after
// "list": the figure is at most 5 / 200 per millisecond; counting the 200 line-end bytes too
// would make it 41 times that.
TEST(Scan, TheSpeedCountsTheListingsCharactersWithoutLineEnds) {
  NntpScript script = AnsweringScript({"alt.test"});
  std::vector<std::string> listing{"215 x"};
  listing.resize(100);
  script.list = FakeLines(listing);
  script.list.delay_ms = 200;
  ScanWindow scan({script});
  scan.Prepare({"127.0.0.1"}, {"alt.test"}, "5", "1");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  const std::vector<std::string> lines = scan.page.resultsList.Lines();
  ASSERT_FALSE(lines.empty());
  const std::string head = lines[0];
  const size_t speed = head.find("     Speed") + 10;
  const std::string text = head.substr(speed, head.find(" k/sec") - speed);
  EXPECT_LE(std::stod(text), 5.0 / 200) << text;
}

// "Start" sets every unresponsive mark back to 0: after a "Stop" before a server was probed
// again, pruning keeps it, whatever the previous scan found.
TEST(Scan, StartForgetsTheMarksOfThePreviousScan) {
  NntpScript refuses;
  refuses.greeting = FakeLine("502 no");
  NntpScript silent;
  silent.greeting = FakeSilence();
  ScanWindow scan({refuses, AnsweringScript({}), silent});
  const auto hosts = LoopbackNames(2);
  scan.Prepare(hosts, {}, "5", "1");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  ASSERT_EQ(scan.page.serverLogList.Lines(),
            (std::vector<std::string>{hosts[0] + "   no", hosts[1] + "   found 0 newsgroups"}));
  scan.Start();  // the first server is now silent
  ASSERT_TRUE(WaitUntil([&] { return scan.server.open_connections() == 1; }));
  scan.page.stopButton.click();
  scan.page.pruneButton.click();
  EXPECT_EQ(scan.servers.serverListBox.Lines(), hosts);
  EXPECT_EQ(scan.fixture.ui.messages(),
            std::vector<std::string>{" Deleted 0 servers : 2 severs left"});
}

// A scan's conversations run on the engine's loops, made at the first "Start". A thread the
// system refuses leaves fewer loops, and the scan goes on; where it refuses every one, the scan
// ends as "Stop" ends it, with a message, the server list stays, and the next "Start" scans as
// usual.
TEST(Scan, AThreadTheSystemRefusesEndsTheScanWithAMessage) {
  NntpScript silent;
  silent.greeting = FakeSilence();
  ScanWindow scan({silent, silent, AnsweringScript({})});
  const auto hosts = LoopbackNames(4);
  scan.Prepare(hosts, {}, "30", "4");
  {
    const RefuseThreadsAfter refusal(scan.fixture.threads, 0);
    scan.Start();
  }
  EXPECT_EQ(scan.fixture.ui.messages(), std::vector<std::string>{kThreadRefused});
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Stopped ");
  EXPECT_TRUE(scan.page.state().Halted());
  EXPECT_EQ(scan.server.connections(), 0);
  EXPECT_EQ(scan.servers.serverListBox.Lines(), hosts);
  scan.page.timeoutField.setText("1");
  {
    // Two loops, and the look-ups on them.
    const RefuseThreadsAfter refusal(scan.fixture.threads, 2);
    scan.Start();
    ASSERT_TRUE(scan.WaitStopped());
  }
  EXPECT_EQ(scan.page.serverLogList.Count(), 4);
  EXPECT_EQ(scan.fixture.ui.messages().size(), 1u);
}

// The server time-out bounds the connection attempt: servers whose address never answers are
// logged "server not found" once it has passed, as servers that cannot be reached are; with a
// time-out of 0 the attempts wait until "Stop", which ends them at once.
TEST(Scan, ASilentAddressFailsAtTheTimeOutAndStopEndsAttemptsAtOnce) {
  SilentAddress silent;
  ASSERT_TRUE(silent.Silent());
  ScanWindow scan({AnsweringScript({"alt.test"})});
  const std::string entry = "127.0.0.1:" + std::to_string(silent.port());
  scan.Prepare({entry, entry, entry, "127.0.0.1"}, {"alt.test"}, "1", "2");
  const auto start = std::chrono::steady_clock::now();
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(950));
  EXPECT_LT(took, std::chrono::milliseconds(4000));
  std::vector<std::string> log = scan.page.serverLogList.Lines();
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{
                     "127.0.0.1   found 1 newsgroups", entry + "   server not found",
                     entry + "   server not found", entry + "   server not found"}));
  EXPECT_EQ(scan.PruneUnresponsive().size(), 3u);

  scan.Prepare({entry, entry}, {"alt.test"}, "0", "2");
  scan.page.serverLogList.Clear();
  scan.Start();
  WaitUntil([] { return false; }, 600);  // the attempts wait
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Testing 2 servers");
  EXPECT_FALSE(scan.NoWorkerRuns());
  const auto stopped = std::chrono::steady_clock::now();
  scan.page.stopButton.click();
  ASSERT_TRUE(scan.WaitWorkersEnded(2000));
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(1000));
  EXPECT_EQ(scan.page.serverLogList.Count(), 0);  // a failure after "Stop" is not logged
}

}  // namespace
}  // namespace orvandel::test_support
