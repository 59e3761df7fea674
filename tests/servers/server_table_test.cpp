// The server table functions on a real window: the list box, sv, m and the duplicate index stay
// in step through every kind of change, also when threads append side by side.
#include "app/servers/server_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <set>
#include <thread>

#include "tests/support/concat.h"
#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using testing::WindowFixture;
using Lines = std::vector<std::string>;

Lines TableOf(Quorvane& w) {
  return Lines(w.sv.begin(), w.sv.begin() + w.m.load());
}

// The list box, the table and the index agree with `expected`.
void ExpectList(Quorvane& w, const Lines& expected) {
  EXPECT_EQ(w.list4.Lines(), expected);
  EXPECT_EQ(w.m.load(), static_cast<int32_t>(expected.size()));
  EXPECT_EQ(TableOf(w), expected);
  EXPECT_EQ(w.serverIndex.distinct(),
            std::set<std::string>(expected.begin(), expected.end()).size());
  for (const auto& host : expected)
    EXPECT_TRUE(w.serverIndex.Contains(host)) << host;
}

TEST(ServerTable, DuplicateTestFollowsEveryChange) {
  WindowFixture f;
  Quorvane& w = f.Open();
  // A model of the list with the plain linear duplicate test, driven by the same random changes.
  Lines model;
  std::mt19937 random(7);
  auto host = [&random] { return testing::Concat({"h", std::to_string(random() % 60)}); };
  for (int step = 0; step < 3000; ++step) {
    switch (random() % 10) {
      case 0:
        ReplaceServers(w, {});
        model.clear();
        break;
      case 1: {
        Lines hosts;
        for (unsigned i = random() % 30; i > 0; --i)
          hosts.push_back(host());
        ReplaceServers(w, hosts);
        model = hosts;
        break;
      }
      case 2:
      case 3: {
        const int index = static_cast<int>(random() % (model.size() + 2)) - 1;
        const bool removed = RemoveServerAt(w, index);
        ASSERT_EQ(removed, index >= 0 && index < static_cast<int>(model.size()));
        if (removed)
          model.erase(model.begin() + index);
        break;
      }
      case 4: {
        const std::string text = host();
        AppendServer(w, text);  // no test: loads may hold a host twice
        model.push_back(text);
        break;
      }
      default: {
        const std::string text = host();
        const bool is_new = std::find(model.begin(), model.end(), text) == model.end();
        ASSERT_EQ(AppendServerIfNew(w, text), is_new) << "step " << step << " " << text;
        if (is_new)
          model.push_back(text);
      }
    }
    ASSERT_EQ(w.list4.Lines(), model) << "step " << step;
    ASSERT_EQ(TableOf(w), model) << "step " << step;
  }
  ExpectList(w, model);
}

TEST(ServerTable, LetterCaseAndEmptyTextAreEntriesOfTheirOwn) {
  WindowFixture f;
  Quorvane& w = f.Open();
  EXPECT_TRUE(AppendServerIfNew(w, "news.example.org"));
  EXPECT_TRUE(AppendServerIfNew(w, "News.Example.org"));
  EXPECT_TRUE(AppendServerIfNew(w, ""));
  EXPECT_FALSE(AppendServerIfNew(w, ""));
  EXPECT_FALSE(AppendServerIfNew(w, "news.example.org"));
  ExpectList(w, {"news.example.org", "News.Example.org", ""});
}

TEST(ServerTable, DelOfOneOfTwoCopiesKeepsTheOtherADuplicate) {
  WindowFixture f;
  Quorvane& w = f.Open();
  ReplaceServers(w, {"a", "b", "a"});
  EXPECT_TRUE(RemoveServerAt(w, 0));
  EXPECT_FALSE(AppendServerIfNew(w, "a"));
  EXPECT_TRUE(RemoveServerAt(w, 1));
  EXPECT_TRUE(AppendServerIfNew(w, "a"));
  ExpectList(w, {"b", "a"});
}

TEST(ServerTable, DelKeepsMarksAndResultRowsAlignedWithTheTable) {
  WindowFixture f;
  Quorvane& w = f.Open();
  ReplaceServers(w, {"a.example", "b.example", "c.example"});
  {
    std::lock_guard<std::mutex> lock(w.resultLock);
    w.sf = {0, 1, 0};
    w.mem = {ResultRow{"a.example"}, ResultRow{"b.example"}, ResultRow{"c.example"}};
  }
  EXPECT_TRUE(RemoveServerAt(w, 1));
  ExpectList(w, {"a.example", "c.example"});
  std::lock_guard<std::mutex> lock(w.resultLock);
  EXPECT_EQ(w.sf, (std::vector<int32_t>{0, 0}));
  ASSERT_EQ(w.mem.size(), 2u);
  EXPECT_EQ(w.mem[0][0], "a.example");
  EXPECT_EQ(w.mem[1][0], "c.example");
}

TEST(ServerTable, DelOfAPositionThePerServerArraysDoNotReachLeavesThemAlone) {
  WindowFixture f;
  Quorvane& w = f.Open();
  ReplaceServers(w, {"a", "b", "c"});
  {
    std::lock_guard<std::mutex> lock(w.resultLock);
    w.sf = {1};
  }
  EXPECT_TRUE(RemoveServerAt(w, 2));
  ExpectList(w, {"a", "b"});
  std::lock_guard<std::mutex> lock(w.resultLock);
  EXPECT_EQ(w.sf, std::vector<int32_t>{1});
  EXPECT_TRUE(w.mem.empty());
}

TEST(ServerTable, ReplaceLeavesResultsOfEarlierScansAlone) {
  WindowFixture f;
  Quorvane& w = f.Open();
  ReplaceServers(w, {"a", "b", "c"});
  {
    std::lock_guard<std::mutex> lock(w.resultLock);
    w.sf = {1, 0, 1};
  }
  ReplaceServers(w, {"x"});
  ExpectList(w, {"x"});
  EXPECT_EQ(w.sv.size(), 3u);  // stale texts beyond m stay, read by nothing
  EXPECT_TRUE(AppendServerIfNew(w, "b"));
  std::lock_guard<std::mutex> lock(w.resultLock);
  EXPECT_EQ(w.sf, (std::vector<int32_t>{1, 0, 1}));
}

TEST(ServerTable, GrowsBeyondTwoThousandEntries) {
  WindowFixture f;
  Quorvane& w = f.Open();
  for (int i = 0; i < 2500; ++i)
    ASSERT_TRUE(AppendServerIfNew(w, testing::Concat({"s", std::to_string(i)})));
  EXPECT_EQ(w.m.load(), 2500);
  EXPECT_EQ(w.list4.Count(), 2500);
  EXPECT_FALSE(AppendServerIfNew(w, "s2499"));
}

TEST(ServerTable, ThreadsAppendingTheSameHostsAppendEachOnce) {
  WindowFixture f;
  Quorvane& w = f.Open();
  ReplaceServers(w, {"h0", "h1"});
  constexpr int kThreads = 4;
  constexpr int kHosts = 3000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&w, t] {
      for (int i = 0; i < kHosts; ++i) {
        // Each thread walks the same hosts in its own order.
        const int host = (t % 2 == 0) ? i : kHosts - 1 - i;
        AppendServerIfNew(w, testing::Concat({"h", std::to_string(host)}));
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  const Lines lines = w.list4.Lines();
  EXPECT_EQ(lines.size(), static_cast<size_t>(kHosts));
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
  EXPECT_EQ(TableOf(w), lines);
  EXPECT_EQ(lines[0], "h0");
  EXPECT_EQ(lines[1], "h1");
  testing::Pump(50);
  w.list4.Flush();
  EXPECT_EQ(w.list4.model()->rowCount(), kHosts);  // the widget caught up with the model
}

// The scan claims a position under resultLock and reads sv under serverListLock inside it; "Del"
// takes both locks too. Both orders agreeing, the two never block each other for good.
TEST(ServerTable, DelAndAScanClaimingPositionsNeverDeadlock) {
  WindowFixture f;
  Quorvane& w = f.Open();
  Lines hosts;
  for (int i = 0; i < 3000; ++i)
    hosts.push_back(testing::Concat({"h", std::to_string(i)}));
  ReplaceServers(w, hosts);
  std::atomic<bool> done{false};
  auto claimer = std::async(std::launch::async, [&w, &done] {
    size_t reads = 0;
    while (!done.load()) {
      // A probe's claim: the server list's lock first, then resultLock.
      std::lock_guard<std::recursive_mutex> servers(w.serverListLock);
      std::lock_guard<std::mutex> results(w.resultLock);
      if (w.m.load() > 0)
        reads += w.sv[0].size();
    }
    return reads;
  });
  auto deleter = std::async(std::launch::async, [&w] {
    for (int i = 0; i < 2000; ++i)
      RemoveServerAt(w, 0);
  });
  if (deleter.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    std::fprintf(stderr, "Del and a claim deadlocked\n");
    std::abort();  // the threads cannot be joined
  }
  done.store(true);
  claimer.get();
  ExpectList(w, Lines(hosts.begin() + 2000, hosts.end()));
}

}  // namespace
}  // namespace orvandel
