// The server list: the list box, the entries and the duplicate test stay in step through every
// kind of change, also when threads append side by side; the scan's bookkeeping hears of every
// entry that leaves. Most tests drive a ServerList of their own over a list box; the scan's
// marks and rows through changes of the list are tested with the scan's state (tests/scan).
#include "app/servers/ui/server_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <thread>
#include <utility>

#include "tests/support/concat.h"
#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;

// Records what the list tells the scan, as lines ("leaving 2", "all leaving", "changed 3").
class RecordingObserver final : public ServerListObserver {
 public:
  void EntryLeaving(size_t position) override {
    calls.push_back("leaving " + std::to_string(position));
  }
  void AllEntriesLeaving() override { calls.push_back("all leaving"); }
  void ListChanged(int32_t count) override { calls.push_back("changed " + std::to_string(count)); }
  Lines Take() { return std::exchange(calls, {}); }

  Lines calls;  // written with the list's mutex held; read once the changes are done
};

// The texts a status label was given, in order.
class RecordingStatus final : public StatusSink {
 public:
  void SetText(std::string text) override { texts.push_back(std::move(text)); }
  Lines texts;
};

std::string CountOnly(int32_t count) {
  return std::to_string(count);
}

// A server list over a list box of its own.
struct ListFixture {
  ListFixture() { list.SetObserver(&observer); }
  ListBox box;
  RecordingObserver observer;
  ServerList list{box};
};

// The list box and the entries are `expected`, and each of `duplicates` (default: `expected`)
// is refused as a duplicate exactly when listed. A host the test appends is taken out again.
void ExpectList(ServerList& list, ListBox& box, const Lines& expected,
                std::optional<Lines> duplicates = std::nullopt) {
  EXPECT_EQ(box.Lines(), expected);
  EXPECT_EQ(list.Count(), static_cast<int32_t>(expected.size()));
  EXPECT_EQ(list.Entries(), expected);
  for (const auto& host : duplicates.value_or(expected)) {
    const bool listed = std::find(expected.begin(), expected.end(), host) != expected.end();
    const bool appended = list.AppendIfNew(host);
    EXPECT_EQ(appended, !listed) << host;
    if (appended)
      list.RemoveAt(box.Count() - 1);
  }
  EXPECT_EQ(box.Lines(), expected);
}

TEST(ServerList, DuplicateTestFollowsEveryChange) {
  ListFixture f;
  // A model of the list with the plain linear duplicate test, driven by the same random changes.
  Lines model;
  std::mt19937 random(7);
  auto host = [&random] { return test_support::Concat({"h", std::to_string(random() % 60)}); };
  for (int step = 0; step < 3000; ++step) {
    switch (random() % 10) {
      case 0:
        f.list.Replace({});
        model.clear();
        break;
      case 1: {
        Lines hosts;
        for (unsigned i = random() % 30; i > 0; --i)
          hosts.push_back(host());
        f.list.Replace(hosts);
        model = hosts;
        break;
      }
      case 2:
      case 3: {
        const int index = static_cast<int>(random() % (model.size() + 2)) - 1;
        const bool removed = f.list.RemoveAt(index);
        ASSERT_EQ(removed, index >= 0 && index < static_cast<int>(model.size()));
        if (removed)
          model.erase(model.begin() + index);
        break;
      }
      case 4: {
        const std::string text = host();
        f.list.AppendAll({text});  // no test: loads may hold a host twice
        model.push_back(text);
        break;
      }
      default: {
        const std::string text = host();
        const bool is_new = std::find(model.begin(), model.end(), text) == model.end();
        ASSERT_EQ(f.list.AppendIfNew(text), is_new) << "step " << step << " " << text;
        if (is_new)
          model.push_back(text);
      }
    }
    ASSERT_EQ(f.box.Lines(), model) << "step " << step;
    ASSERT_EQ(f.list.Entries(), model) << "step " << step;
  }
  Lines every_host;
  for (int i = 0; i < 60; ++i)
    every_host.push_back(test_support::Concat({"h", std::to_string(i)}));
  ExpectList(f.list, f.box, model, every_host);
}

TEST(ServerList, LetterCaseAndEmptyTextAreEntriesOfTheirOwn) {
  ListFixture f;
  EXPECT_TRUE(f.list.AppendIfNew("news.example.org"));
  EXPECT_TRUE(f.list.AppendIfNew("News.Example.org"));
  EXPECT_TRUE(f.list.AppendIfNew(""));
  EXPECT_FALSE(f.list.AppendIfNew(""));
  EXPECT_FALSE(f.list.AppendIfNew("news.example.org"));
  ExpectList(f.list, f.box, {"news.example.org", "News.Example.org", ""},
             Lines{"news.example.org", "News.Example.org", "", "NEWS.EXAMPLE.ORG", " "});
}

TEST(ServerList, DelOfOneOfTwoCopiesKeepsTheOtherADuplicate) {
  ListFixture f;
  f.list.Replace({"a", "b", "a"});
  EXPECT_TRUE(f.list.RemoveAt(0));
  EXPECT_FALSE(f.list.AppendIfNew("a"));
  EXPECT_TRUE(f.list.RemoveAt(1));
  EXPECT_TRUE(f.list.AppendIfNew("a"));
  ExpectList(f.list, f.box, {"b", "a"});
}

TEST(ServerList, AReplacedListForgetsTheHostsItNoLongerHolds) {
  ListFixture f;
  f.list.Replace({"a", "b", "c"});
  f.list.Replace({"x"});
  ExpectList(f.list, f.box, {"x"}, Lines{"a", "b", "c", "x"});
}

// What the scan hears: each entry that leaves, before the later ones move up, then the count
// left; appends move nothing and tell nothing.
// The observer registers once both are built and is told of nothing after it is unset; a list
// without one changes as any other.
TEST(ServerList, OnlyTheRegisteredObserverIsTold) {
  ListBox box;
  ServerList list{box};
  list.AppendAll({"a", "b"});
  EXPECT_TRUE(list.RemoveAt(0));
  RecordingObserver observer;
  list.SetObserver(&observer);
  EXPECT_TRUE(list.RemoveAt(0));
  EXPECT_EQ(observer.Take(), (Lines{"leaving 0", "changed 0"}));
  list.SetObserver(nullptr);
  list.Replace({"x", "y"});
  EXPECT_EQ(observer.Take(), Lines{});
  EXPECT_EQ(list.Entries(), (Lines{"x", "y"}));
  EXPECT_EQ(box.Lines(), (Lines{"x", "y"}));
}

TEST(ServerList, TheObserverHearsOfEveryEntryThatLeaves) {
  ListFixture f;
  f.list.AppendAll({"a", "b"});
  EXPECT_TRUE(f.list.AppendIfNew("c"));
  EXPECT_EQ(f.observer.Take(), Lines{});
  EXPECT_TRUE(f.list.RemoveAt(1));
  EXPECT_EQ(f.observer.Take(), (Lines{"leaving 1", "changed 2"}));
  EXPECT_FALSE(f.list.RemoveAt(2));
  EXPECT_FALSE(f.list.RemoveAt(-1));
  EXPECT_EQ(f.observer.Take(), Lines{});
  f.list.Replace({"x", "y", "z"});
  EXPECT_EQ(f.observer.Take(), (Lines{"all leaving", "changed 3"}));
  {
    MutexLock lock(f.list.mutex());
    f.list.TakeListBoxLinesLocked();
  }
  EXPECT_EQ(f.observer.Take(), Lines{"all leaving"});  // "Start" resets the scan itself
  RecordingStatus status;
  f.list.ReplaceAndShow({}, status, CountOnly);
  EXPECT_EQ(f.observer.Take(), (Lines{"all leaving", "changed 0"}));
}

// A key names one entry for as long as it is listed: "Del" moves it up with its entry, an entry
// taken out is not found, and "Start" makes every entry a new one.
TEST(ServerList, AKeyFollowsItsEntryUntilItLeaves) {
  ListFixture f;
  f.list.Replace({"a", "b", "c", "b"});
  MutexLock lock(f.list.mutex());
  std::vector<uint64_t> keys;
  for (size_t i = 0; i < 4; ++i)
    keys.push_back(f.list.EntryAtLocked(i)->key);
  EXPECT_EQ(std::set<uint64_t>(keys.begin(), keys.end()).size(), 4u);  // the copy has its own
  EXPECT_EQ(f.list.EntryAtLocked(3)->host, "b");
  EXPECT_FALSE(f.list.EntryAtLocked(4));
  EXPECT_EQ(f.list.PositionOfLocked(keys[2], 2), 2u);
  EXPECT_FALSE(f.list.PositionOfLocked(keys[3], 2));  // only at or before where it was seen
}

TEST(ServerList, DelMovesTheLaterKeysUpAndDropsItsOwn) {
  ListFixture f;
  f.list.Replace({"a", "b", "c"});
  std::vector<uint64_t> keys;
  {
    MutexLock lock(f.list.mutex());
    for (size_t i = 0; i < 3; ++i)
      keys.push_back(f.list.EntryAtLocked(i)->key);
  }
  EXPECT_TRUE(f.list.RemoveAt(1));
  MutexLock lock(f.list.mutex());
  EXPECT_EQ(f.list.PositionOfLocked(keys[0], 0), 0u);
  EXPECT_FALSE(f.list.PositionOfLocked(keys[1], 1));
  EXPECT_EQ(f.list.PositionOfLocked(keys[2], 2), 1u);
  f.list.TakeListBoxLinesLocked();
  EXPECT_FALSE(f.list.PositionOfLocked(keys[0], 1));
  EXPECT_FALSE(f.list.PositionOfLocked(keys[2], 1));
  EXPECT_EQ(f.list.EntriesLocked(), (Lines{"a", "c"}));
}

// Each change that shows the count shows the count it left, whatever a thread appending at the
// same time does.
TEST(ServerList, AShownCountIsTheCountTheChangeLeft) {
  ListFixture f;
  RecordingStatus status;
  f.list.AppendAllAndShow({"a", "b", "a"}, status, CountOnly);
  f.list.ShowCount(status, CountOnly);
  f.list.ReplaceAndShow({"x"}, status, CountOnly);
  EXPECT_EQ(status.texts, (Lines{"3", "3", "1"}));
  ExpectList(f.list, f.box, {"x"});

  status.texts.clear();
  std::atomic<bool> done{false};
  std::thread appender([&f, &done] {
    for (int i = 0; i < 100000 && !done.load(); ++i)
      f.list.AppendIfNew(test_support::Concat({"t", std::to_string(i)}));
  });
  for (int i = 0; i < 200; ++i) {
    f.list.ReplaceAndShow({"r"}, status, CountOnly);
  }
  done.store(true);
  appender.join();
  // Shown under the list's lock: nothing the thread appended came between the replacement and
  // its count.
  EXPECT_EQ(status.texts, Lines(200, "1"));
}

TEST(ServerList, GrowsBeyondTwoThousandEntries) {
  ListFixture f;
  for (int i = 0; i < 2500; ++i)
    ASSERT_TRUE(f.list.AppendIfNew(test_support::Concat({"s", std::to_string(i)})));
  EXPECT_EQ(f.list.Count(), 2500);
  EXPECT_EQ(f.box.Count(), 2500);
  EXPECT_FALSE(f.list.AppendIfNew("s2499"));
}

TEST(ServerList, ThreadsAppendingTheSameHostsAppendEachOnce) {
  ListFixture f;
  ServerList& list = f.list;
  list.Replace({"h0", "h1"});
  constexpr int kThreads = 4;
  constexpr int kHosts = 3000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&list, t] {
      for (int i = 0; i < kHosts; ++i) {
        // Each thread walks the same hosts in its own order.
        const int host = (t % 2 == 0) ? i : kHosts - 1 - i;
        list.AppendIfNew(test_support::Concat({"h", std::to_string(host)}));
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  const Lines lines = f.box.Lines();
  EXPECT_EQ(lines.size(), static_cast<size_t>(kHosts));
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
  EXPECT_EQ(list.Entries(), lines);
  EXPECT_EQ(lines[0], "h0");
  EXPECT_EQ(lines[1], "h1");
  test_support::Pump(50);
  f.box.Flush();
  EXPECT_EQ(f.box.model()->rowCount(), kHosts);  // the widget caught up with the model
}

}  // namespace
}  // namespace orvandel
