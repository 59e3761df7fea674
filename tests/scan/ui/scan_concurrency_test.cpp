// A scan meets the page's other commands while its workers run: "Start" again, "Stop" while
// workers wait, "Clear" while blocks arrive, pruning right after "Stop". Run under TSan and ASan.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/scan/scan_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/runaway_guard.h"

namespace orvandel::test_support {
namespace {

// A newer "Start" keeps the earlier scan's workers out: whatever they learn after it is dropped.
TEST(ScanConcurrency, StartWhileAScanRunsKeepsTheEarlierWorkersOut) {
  NntpScript old_server = AnsweringScript({"alt.test"}, "old");
  old_server.greeting.delay_ms = 400;  // the old workers still wait for their greeting
  NntpScript new_server = AnsweringScript({"alt.test"}, "new");
  ScanWindow scan({old_server, old_server, old_server, new_server, new_server});
  scan.Prepare({"127.0.0.1", "127.1", "127.0.1"}, {"alt.test"}, "5", "3");
  scan.Start();
  ASSERT_TRUE(WaitUntil([&] { return scan.server.open_connections() == 3; }));
  scan.Prepare({"127.0.0.01", "127.0.0.001"}, {"alt.test"}, "5", "2");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());  // also waits for the old workers to end

  const std::vector<std::string> lines = scan.ResultLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "new"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "old"), 0);
  EXPECT_EQ(scan.page.serverLogList.Count(), 2);
  EXPECT_EQ(scan.status_texts.Texts().end()[-2], "0 servers left to test");
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Stopped ");
  EXPECT_EQ(scan.RowAt(0)[1], "new");
  EXPECT_EQ(scan.RowAt(1)[1], "new");
  EXPECT_EQ(scan.server.connections(), 5);
  EXPECT_TRUE(scan.PruneUnresponsive().empty());  // both new servers marked as answering
}

// Workers of the earlier scan that wait on a silent server without a time-out are ended by the
// newer "Start" instead of holding their connections for ever.
TEST(ScanConcurrency, StartEndsEarlierWorkersStuckWithoutATimeOut) {
  NntpScript silent;
  silent.greeting = FakeSilence();
  ScanWindow scan({silent, silent, AnsweringScript({"alt.test"})});
  scan.Prepare({"127.0.0.1", "127.1"}, {"alt.test"}, "0", "2");
  scan.Start();
  ASSERT_TRUE(WaitUntil([&] { return scan.server.open_connections() == 2; }));
  scan.Prepare({"127.0.1"}, {"alt.test"}, "0", "2");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped(5000));
  EXPECT_EQ(scan.page.serverLogList.Lines(),
            std::vector<std::string>{"127.0.1   found 1 newsgroups"});
  EXPECT_EQ(scan.server.connections(), 3);
}

TEST(ScanConcurrency, StartPressedRepeatedlyEndsWithOneCompleteScan) {
  NntpScript script = AnsweringScript({"alt.test"});
  script.reply_delay_ms = 5;
  ScanWindow scan({script});
  scan.Prepare(LoopbackNames(8), {"alt.test"}, "5", "4");
  for (int k = 0; k < 5; ++k) {
    // Each "Start" comes while the previous one's workers are talking to servers.
    const int connections = scan.server.connections();
    scan.Start();
    ASSERT_TRUE(WaitUntil([&] { return scan.server.connections() > connections; }));
  }
  ASSERT_TRUE(scan.WaitStopped());
  EXPECT_EQ(scan.status_texts.Texts().end()[-2], "0 servers left to test");
  const std::vector<std::string> lines = scan.page.resultsList.Lines();
  EXPECT_EQ(lines.size() % 4, 0u);  // whole blocks only
  EXPECT_EQ(scan.LineAddresses().size(), lines.size());
  EXPECT_TRUE(scan.PruneUnresponsive().empty());
}

struct StopCase {
  const char* name;
  NntpScript script;
};

NntpScript DelayedGreeting(NntpScript script) {
  script.greeting.delay_ms = 300;
  return script;
}

class StopWhileWaiting : public ::testing::TestWithParam<StopCase> {};

// "Stop" while every worker waits for its greeting, with reads that would wait without limit:
// every connection ends at once, whatever the server would have said, and a probe that fails
// after Stop is neither logged nor counted.
TEST_P(StopWhileWaiting, EndsEveryConnectionAtOnce) {
  ScanWindow scan({GetParam().script});
  scan.Prepare(LoopbackNames(3), {"alt.test"}, "0", "3");
  scan.Start();
  ASSERT_TRUE(WaitUntil([&] { return scan.server.open_connections() == 3; }));
  scan.page.stopButton.click();
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Stopped ");
  const std::vector<std::string> at_stop = scan.status_texts.Texts();
  ASSERT_TRUE(scan.server.WaitAllClosed());
  ASSERT_TRUE(scan.WaitWorkersEnded());
  EXPECT_EQ(scan.status_texts.Texts(), at_stop);  // no worker writes the label after "Stop"
  EXPECT_EQ(scan.page.serverLogList.Count(), 0);  // nothing counted: each count logs its server
  EXPECT_EQ(scan.page.resultsList.Count(), 0);
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Stopped ");
  EXPECT_EQ(scan.server.connections(), 3);  // nobody claimed another server
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopWhileWaiting,
    ::testing::Values(StopCase{"FoundNewsgroups", DelayedGreeting(AnsweringScript({"alt.test"}))},
                      StopCase{"FoundNothing", DelayedGreeting(AnsweringScript({}))},
                      StopCase{"GreetingNeverComes",
                               [] {
                                 NntpScript s;
                                 s.greeting = FakeSilence();
                                 return s;
                               }()},
                      StopCase{"Refused",
                               [] {
                                 NntpScript s;
                                 s.greeting = FakeLine("502 busy");
                                 s.greeting.delay_ms = 300;
                                 return s;
                               }()}),
    [](const auto& info) { return std::string(info.param.name); });

// "Stop" after every conversation has ended, while each worker waits for the append lock to
// report: each still appends its block, logs and counts its server, and none writes the status
// label after "Stop".
// Probes are reported on the window's thread, each in one step: a probe that has finished when
// "Stop" comes, but is reported after it, has its row kept and, with an estimate above 0, is
// neither shown, logged nor counted; the label keeps "Stopped ".
TEST(ScanConcurrency, ProbesReportedAfterStopShowNoBlockAndLeaveTheLabel) {
  ScanWindow scan({AnsweringScript({"alt.test"})});
  scan.Prepare(LoopbackNames(3), {"alt.test"}, "5", "3");
  scan.Start();
  // Without the window's event loop: the probes end, their reports wait for it.
  ASSERT_TRUE(Eventually([&] { return scan.server.connections() == 3; }));
  ASSERT_TRUE(scan.server.WaitAllClosed());
  scan.page.stopButton.click();
  const std::vector<std::string> at_stop = scan.status_texts.Texts();
  ASSERT_TRUE(scan.WaitWorkersEnded());
  EXPECT_EQ(scan.page.resultsList.Count(), 0);
  EXPECT_EQ(scan.page.serverLogList.Count(), 0);
  EXPECT_EQ(scan.status_texts.Texts(), at_stop);
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Stopped ");
  for (size_t position = 0; position < 3; ++position)
    EXPECT_EQ(scan.RowAt(position)[kHostCell], LoopbackNames(3)[position]);
}

TEST(ScanConcurrency, ClearWhileBlocksArriveKeepsBlocksWholeAndAddressesRight) {
  ScanWindow scan({AnsweringScript({"alt.test"})});
  const std::vector<std::string> hosts = AlternatingLoopback(400);
  scan.Prepare(hosts, {"alt.test"}, "5", "8");
  scan.Start();
  int clears = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (scan.page.resultsList.Count() > 0) {
          scan.page.clearButton.click();
          ++clears;
        }
        return scan.page.scanStatusLabel.Text() == "Stopped ";
      },
      60000));
  ASSERT_TRUE(scan.server.WaitAllClosed());
  EXPECT_GT(clears, 0);
  const std::vector<std::string> lines = scan.page.resultsList.Lines();
  const std::vector<std::string> addresses = scan.LineAddresses();
  ASSERT_EQ(addresses.size(), lines.size());
  ASSERT_EQ(lines.size() % 4, 0u);
  for (size_t k = 0; k < lines.size(); k += 4) {
    const std::string host = lines[k].substr(0, lines[k].find(' '));
    EXPECT_EQ(lines[k + 1], "news.test ready");
    EXPECT_EQ(lines[k + 3], " ");
    EXPECT_EQ(addresses[k], "news://" + host);
    EXPECT_EQ(addresses[k + 2], "news://" + host + "/alt.test");
  }
  EXPECT_EQ(scan.status_texts.Texts().end()[-2], "0 servers left to test");
}

// Pruning right after "Stop": servers probed and refused go, the others keep their order, and
// the probe still running at "Stop" cannot mark a server by its old position.
TEST(ScanConcurrency, PruningRightAfterStop) {
  NntpScript answers = AnsweringScript({"alt.test"});
  NntpScript refuses;
  refuses.greeting = FakeLine("502 no");
  NntpScript slow_refusal = refuses;
  slow_refusal.greeting.delay_ms = 500;
  ScanWindow scan({answers, refuses, answers, refuses, slow_refusal});
  const auto hosts = LoopbackNames(7);
  scan.Prepare(hosts, {"alt.test"}, "5", "1");
  scan.Start();
  // One worker: servers 0 to 3 are done when the fifth connection waits for its greeting.
  ASSERT_TRUE(WaitUntil([&] { return scan.server.connections() == 5; }));
  ASSERT_TRUE(WaitUntil([&] { return scan.page.serverLogList.Count() == 4; }));
  scan.page.stopButton.click();
  scan.page.pruneButton.click();

  const std::vector<std::string> kept = {hosts[0], hosts[2], hosts[4], hosts[5], hosts[6]};
  EXPECT_EQ(scan.servers.serverListBox.Lines(), kept);
  EXPECT_EQ(scan.servers.finderStatusLabel.Text(), "Found 5 servers");
  EXPECT_EQ(scan.fixture.ui.messages(),
            std::vector<std::string>{" Deleted 2 servers : 5 severs left"});
  ASSERT_TRUE(scan.server.WaitAllClosed());
  ASSERT_TRUE(scan.WaitWorkersEnded());
  EXPECT_EQ(scan.servers.serverListBox.Lines(), kept);
  EXPECT_EQ(scan.servers.serverList.Count(), 5);
  // Rows moved with their servers.
  EXPECT_EQ(scan.RowAt(1)[0], hosts[2]);
  // The late refusal of old position 4 (now hosts[6]'s place) was dropped: pruning again drops
  // nothing.
  EXPECT_TRUE(scan.PruneUnresponsive().empty());
  EXPECT_EQ(scan.fixture.ui.messages().back(), " Deleted 0 servers : 5 severs left");
}

// "Del" while a server is probed moves the later servers up: the probe's refusal marks the
// server it probed at its new place (not the one that now holds its old position), and the
// server that moved up into the claimed place is still probed.
TEST(ScanConcurrency, DelDuringAProbeDoesNotMarkAnotherServer) {
  NntpScript slow_refusal;
  slow_refusal.greeting = FakeLine("502 no");
  slow_refusal.greeting.delay_ms = 400;
  ScanWindow scan({AnsweringScript({}), slow_refusal, AnsweringScript({})});
  const auto hosts = LoopbackNames(3);
  scan.Prepare(hosts, {}, "5", "1");
  scan.Start();
  // hosts[0] reported (a probe is reported on the window's thread after it ends), hosts[1] in
  // its probe.
  ASSERT_TRUE(WaitUntil(
      [&] { return scan.server.connections() == 2 && scan.page.serverLogList.Count() == 1; }));
  scan.PressDel(0);  // hosts[0], already counted
  ASSERT_EQ(scan.servers.serverListBox.Count(), 2);
  ASSERT_TRUE(scan.WaitStopped());
  EXPECT_EQ(scan.page.serverLogList.Lines(),
            (std::vector<std::string>{hosts[0] + "   found 0 newsgroups", hosts[1] + "   no",
                                      hosts[2] + "   found 0 newsgroups"}));
  EXPECT_EQ(scan.status_texts.Texts().end()[-2], "0 servers left to test");
  EXPECT_EQ(scan.status_texts.Texts().back(), "Stopped ");
  // hosts[1] is marked at its new place (0), hosts[2] at 1.
  EXPECT_EQ(scan.PruneUnresponsive(), (std::vector<std::string>{hosts[1]}));
  EXPECT_EQ(scan.servers.serverListBox.Lines(), (std::vector<std::string>{hosts[2]}));
  EXPECT_EQ(scan.fixture.ui.messages(),
            std::vector<std::string>{" Deleted 1 servers : 1 severs left"});
}

bool AnyNegative(const std::vector<std::string>& texts) {
  return std::any_of(texts.begin(), texts.end(),
                     [](const std::string& text) { return !text.empty() && text[0] == '-'; });
}

// Both servers deleted while they are probed: the scan completes at once with nothing left to
// test, the late answers are dropped, and pruning works on the emptied list.
TEST(ScanConcurrency, DeletingEveryServerDuringItsProbeCompletesTheScan) {
  NntpScript slow = AnsweringScript({});
  slow.greeting.delay_ms = 300;
  ScanWindow scan({slow});
  scan.Prepare(LoopbackNames(2), {}, "5", "2");
  scan.Start();
  ASSERT_TRUE(WaitUntil([&] { return scan.server.open_connections() == 2; }));
  scan.PressDel(1);
  scan.PressDel(0);
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Stopped ");
  EXPECT_TRUE(scan.page.state().Halted());
  ASSERT_TRUE(scan.WaitStopped());
  EXPECT_EQ(scan.page.serverLogList.Count(), 0);
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Stopped ");
  EXPECT_FALSE(AnyNegative(scan.status_texts.Texts()));
  scan.page.pruneButton.click();
  EXPECT_EQ(scan.fixture.ui.messages(),
            std::vector<std::string>{" Deleted 0 servers : 0 severs left"});
}

// Lines deleted anywhere while a scan runs (counted, being probed, not yet claimed): every
// server still listed at the end is logged exactly once, none is skipped, the count of servers
// left never reads below 0, and the scan completes (the count reached the servers still listed:
// one too many would have completed it before a listed server was logged, one too few never).
TEST(ScanConcurrency, DelAnywhereDuringAScanCountsEveryServerStillListedOnce) {
  NntpScript script = AnsweringScript({});
  script.greeting.delay_ms = 15;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    ScanWindow scan({script});
    const auto hosts = LoopbackNames(24);
    scan.Prepare(hosts, {}, "5", "3");
    scan.Start();
    std::mt19937 random(seed);
    for (int k = 0; k < 10; ++k) {
      // Up to two more servers reached before each "Del", or none.
      const int reached = scan.server.connections() + static_cast<int>(random() % 3);
      ASSERT_TRUE(WaitUntil([&] {
        return scan.server.connections() >= reached ||
               scan.page.scanStatusLabel.Text() == "Stopped ";
      }));
      const int count = scan.servers.serverListBox.Count();
      if (count > 0)
        scan.PressDel(static_cast<int>(random() % static_cast<unsigned>(count)));
    }
    ASSERT_TRUE(scan.WaitStopped());
    const std::vector<std::string> listed = scan.servers.serverListBox.Lines();
    std::map<std::string, int> logged;
    for (const std::string& line : scan.page.serverLogList.Lines())
      ++logged[line.substr(0, line.find(' '))];
    for (const std::string& host : listed)
      EXPECT_EQ(logged[host], 1) << host;
    for (const auto& [host, times] : logged)
      EXPECT_EQ(times, 1) << host;
    EXPECT_FALSE(AnyNegative(scan.status_texts.Texts()));
    EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Stopped ");
  }
}

// "Del" pressed again and again while fifteen probes claim and report servers. "Del" holds the
// server list's lock while it tells the scan of the entry leaving (which takes the scan's lock);
// every probe takes the server list's lock before the scan's. A probe taking them the other way
// round waits for "Del" while "Del" waits for it, for good: the guard then ends the test as
// failed instead of letting it hang.
TEST(ScanConcurrency, DelAndProbesClaimingPositionsNeverDeadlock) {
  const RunawayGuard guard("\"Del\" during a scan (a deadlock of \"Del\" and the probes?)",
                           2048 * kMiB, std::chrono::seconds(30));
  ScanWindow scan({AnsweringScript({"alt.test"})});
  const std::vector<std::string> hosts = AlternatingLoopback(2000);
  scan.Prepare(hosts, {"alt.test"}, "5", "15");
  scan.Start();
  int deleted = 0;
  while (scan.page.scanStatusLabel.Text() != "Stopped " && deleted < 1000) {
    scan.PressDel(deleted % 2 == 0 ? 0 : scan.servers.serverListBox.Count() / 2);
    ++deleted;
  }
  ASSERT_TRUE(scan.WaitStopped(60000));
  EXPECT_EQ(scan.servers.serverListBox.Count(), 2000 - deleted);
  EXPECT_EQ(scan.servers.serverList.Count(), 2000 - deleted);
  EXPECT_EQ(scan.status_texts.Texts().end()[-2], "0 servers left to test");
}

// "Clear list" while servers are probed: what they learn is dropped, and the scan, with no
// server left to test, completes instead of counting below 0.
TEST(ScanConcurrency, ClearListDuringAScanCompletesIt) {
  NntpScript slow = AnsweringScript({});
  slow.greeting.delay_ms = 200;
  ScanWindow scan({slow});
  scan.Prepare(LoopbackNames(4), {}, "5", "2");
  scan.Start();
  ASSERT_TRUE(WaitUntil([&] { return scan.server.open_connections() == 2; }));
  scan.servers.clearServersButton.click();
  EXPECT_EQ(scan.page.scanStatusLabel.Text(), "Stopped ");
  ASSERT_TRUE(scan.WaitStopped());
  EXPECT_EQ(scan.page.serverLogList.Count(), 0);
  EXPECT_EQ(scan.server.connections(), 2);
  EXPECT_FALSE(AnyNegative(scan.status_texts.Texts()));
}

}  // namespace
}  // namespace orvandel::test_support
