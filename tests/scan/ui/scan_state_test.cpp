// The scan's state over a server list of its own, without a window: marks and rows stay with
// their servers through "Del", a replacement leaves the results of earlier scans alone, and only
// the current run may claim, count and complete.
#include "app/scan/ui/scan_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/widgets/list_box.h"
#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;

// The texts the scan status label was given, in order.
class RecordingStatus final : public StatusSink {
 public:
  void SetText(std::string text) override { texts.push_back(std::move(text)); }
  Lines texts;  // written under the state's lock; read once the calls are done
};

// The lines appended to a results list.
class RecordingLines final : public LineSink {
 public:
  void Append(std::string line) override { lines.push_back(std::move(line)); }
  void AppendMany(std::vector<std::string> more) override {
    lines.insert(lines.end(), more.begin(), more.end());
  }
  Lines lines;
};

// A scan state over a server list and list box of its own.
struct StateFixture {
  explicit StateFixture(const Lines& hosts) { servers.Replace(hosts); }

  // A worker's claim for `run`, with both locks held: the position and host it takes, or nothing.
  std::optional<std::pair<size_t, std::string>> ClaimLocked(ScanState::Run run) {
    const std::optional<size_t> position = state.NextPositionLocked(run);
    if (!position)
      return std::nullopt;
    const std::optional<ServerList::Entry> entry = servers.EntryAtLocked(*position);
    if (!entry)
      return std::nullopt;
    state.ClaimLocked(*position);
    return std::make_pair(*position, entry->host);
  }

  // Claims every server in turn for `run`, as one worker does, storing a row that holds the
  // host and marking the host `unresponsive` with 1.
  void ProbeAll(ScanState::Run run, const Lines& unresponsive = {}) {
    for (;;) {
      MutexLock list(servers.mutex());
      MutexLock lock(state.mutex());
      const auto claim = ClaimLocked(run);
      if (!claim)
        return;
      const auto& [position, host] = *claim;
      state.StoreRowLocked(position, ResultRow{host});
      const bool refused =
          std::find(unresponsive.begin(), unresponsive.end(), host) != unresponsive.end();
      state.MarkAndCountLocked(position, refused ? 1 : 0);
      if (state.CompleteIfDoneLocked())
        return;
    }
  }

  // The hosts of the rows, in order.
  Lines RowHosts() {
    Lines hosts;
    for (const ResultRow& row : state.Rows())
      hosts.push_back(row.empty() || !row[0] ? "-" : *row[0]);
    return hosts;
  }

  ListBox box;
  RecordingStatus status;
  ServerList servers{box};
  ScanState state{servers, status};
};

TEST(ScanState, AScanOfOneWorkerClaimsEachServerOnceAndCompletes) {
  StateFixture f({"a", "b", "c"});
  const ScanState::Run run = f.state.Start({});
  f.state.Resume();
  f.ProbeAll(run, {"b"});
  EXPECT_TRUE(f.state.Halted());
  EXPECT_EQ(f.status.texts, (Lines{"Searching... ", "Stopped "}));
  EXPECT_EQ(f.RowHosts(), (Lines{"a", "b", "c"}));
  const PruneResult pruned = f.state.PruneUnresponsive();
  EXPECT_EQ(pruned.kept, (Lines{"a", "c"}));
  EXPECT_EQ(pruned.dropped, 1u);
  EXPECT_EQ(f.box.Lines(), (Lines{"a", "c"}));
  EXPECT_EQ(f.RowHosts(), (Lines{"a", "c"}));  // rows moved with their servers
}

TEST(ScanState, OnlyTheCurrentRunClaims) {
  StateFixture f({"a", "b"});
  const ScanState::Run first = f.state.Start({});
  f.state.Resume();
  {
    MutexLock list(f.servers.mutex());
    MutexLock lock(f.state.mutex());
    EXPECT_FALSE(f.ClaimLocked(first - 1));  // not a run of this state
    ASSERT_TRUE(f.ClaimLocked(first));
  }
  const ScanState::Run second = f.state.Start({});
  f.state.Resume();
  EXPECT_TRUE(f.state.LooksStopped(first));
  EXPECT_FALSE(f.state.LooksStopped(second));
  MutexLock list(f.servers.mutex());
  MutexLock lock(f.state.mutex());
  EXPECT_FALSE(f.ClaimLocked(first));
  // The new run starts at the first server again.
  EXPECT_EQ(f.ClaimLocked(second), std::make_pair(size_t{0}, std::string("a")));
}

TEST(ScanState, StopEndsClaimsUntilTheNextStart) {
  StateFixture f({"a", "b"});
  const ScanState::Run run = f.state.Start({});
  f.state.Resume();
  f.state.Stop();
  EXPECT_TRUE(f.state.Halted());
  EXPECT_TRUE(f.state.LooksStopped(run));
  {
    MutexLock list(f.servers.mutex());
    MutexLock lock(f.state.mutex());
    EXPECT_FALSE(f.ClaimLocked(run));
  }
  EXPECT_EQ(f.status.texts.back(), "Stopped ");
}

TEST(ScanState, DelKeepsMarksAndResultRowsAlignedWithTheList) {
  StateFixture f({"a.example", "b.example", "c.example"});
  const ScanState::Run run = f.state.Start({});
  f.state.Resume();
  f.ProbeAll(run, {"a.example", "c.example"});
  EXPECT_TRUE(f.servers.RemoveAt(1));
  EXPECT_EQ(f.RowHosts(), (Lines{"a.example", "c.example"}));
  const PruneResult pruned = f.state.PruneUnresponsive();
  EXPECT_TRUE(pruned.kept.empty());  // both marks moved with their servers
  EXPECT_EQ(pruned.dropped, 2u);
}

// The state observes the list it is given from its making until it goes; the list then changes
// without it (the window's Search Servers page, and its state, go before the server list).
TEST(ScanState, ObservesTheServerListUntilItGoes) {
  ListBox box;
  ServerList servers{box};
  servers.Replace({"a.example", "b.example"});
  {
    RecordingStatus status;
    ScanState state{servers, status};
    const ScanState::Run run = state.Start({});
    state.Resume();
    {
      MutexLock list_lock(servers.mutex());
      MutexLock lock(state.mutex());
      ASSERT_EQ(state.NextPositionLocked(run), 0u);
      state.ClaimLocked(0);
      ASSERT_EQ(state.NextPositionLocked(run), 1u);
      state.ClaimLocked(1);
      state.StoreRowLocked(1, ResultRow{"b.example"});
    }
    EXPECT_TRUE(servers.RemoveAt(0));
    // Told of the server that left: b's row moved up with it.
    ASSERT_EQ(state.Rows().size(), 1u);
    EXPECT_EQ(state.Rows()[0], ResultRow{"b.example"});
  }
  EXPECT_TRUE(servers.RemoveAt(0));
  servers.Replace({"c.example"});
  EXPECT_EQ(servers.Entries(), Lines{"c.example"});
}

// Servers appended after "Start" (a finder still running) have no mark or row: "Del" of one
// leaves the others' alone.
TEST(ScanState, DelOfAServerAppendedAfterStartLeavesMarksAndRowsAlone) {
  StateFixture f({"a"});
  const ScanState::Run run = f.state.Start({});
  f.state.Resume();
  f.ProbeAll(run, {"a"});
  ASSERT_TRUE(f.servers.AppendIfNew("b"));
  ASSERT_TRUE(f.servers.AppendIfNew("c"));
  EXPECT_TRUE(f.servers.RemoveAt(2));
  EXPECT_EQ(f.RowHosts(), (Lines{"a"}));
  const PruneResult pruned = f.state.PruneUnresponsive();
  EXPECT_EQ(pruned.kept, (Lines{"b"}));
  EXPECT_EQ(pruned.dropped, 1u);
}

// A new server list ("Open", a finder's list, "Clear list") leaves the marks of the last scan
// as they were, by position, until the next "Start".
TEST(ScanState, ReplaceLeavesTheResultsOfEarlierScansAlone) {
  StateFixture f({"a", "b", "c"});
  const ScanState::Run run = f.state.Start({});
  f.state.Resume();
  f.ProbeAll(run, {"a", "c"});
  f.servers.Replace({"x"});
  EXPECT_TRUE(f.servers.AppendIfNew("b"));
  const PruneResult pruned = f.state.PruneUnresponsive();
  EXPECT_EQ(pruned.kept, (Lines{"b"}));  // x stands where a was marked
  EXPECT_EQ(pruned.dropped, 1u);
}

// Taking out every server left to test completes the running scan, once.
TEST(ScanState, RemovingTheLastServerLeftCompletesTheScan) {
  StateFixture f({"a", "b"});
  const ScanState::Run run = f.state.Start({});
  f.state.Resume();
  {
    MutexLock list(f.servers.mutex());
    MutexLock lock(f.state.mutex());
    const auto claim = f.ClaimLocked(run);
    ASSERT_TRUE(claim);
    EXPECT_EQ(f.state.MarkAndCountLocked(claim->first, 0), 1);
    EXPECT_FALSE(f.state.CompleteIfDoneLocked());
  }
  EXPECT_FALSE(f.state.Halted());
  EXPECT_TRUE(f.servers.RemoveAt(1));
  EXPECT_TRUE(f.state.Halted());
  EXPECT_EQ(f.status.texts, (Lines{"Searching... ", "Stopped "}));
  EXPECT_TRUE(f.servers.RemoveAt(0));
  EXPECT_EQ(f.status.texts.size(), 2u);  // not completed again
}

TEST(ScanState, ResultLinesKeepTheirAddressesUntilClear) {
  StateFixture f({"a"});
  RecordingLines results;
  f.state.AppendBlock({{"head", "news://a"}, {"group", "news://a/alt.test"}}, results);
  f.state.AppendBlock({{"next", "news://b"}}, results);
  EXPECT_EQ(results.lines, (Lines{"head", "group", "next"}));
  EXPECT_EQ(f.state.AddressOfLine(1), "news://a/alt.test");
  EXPECT_EQ(f.state.AddressOfLine(2), "news://b");
  EXPECT_EQ(f.state.AddressOfLine(3), std::nullopt);
  EXPECT_EQ(f.state.AddressOfLine(-1), std::nullopt);
  results.lines.clear();
  f.state.ForgetResultLines();
  EXPECT_EQ(f.state.AddressOfLine(0), std::nullopt);
}

}  // namespace
}  // namespace orvandel
