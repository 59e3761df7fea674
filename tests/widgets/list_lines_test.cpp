// A list's lines apart from any widget: changed and read from any thread, a watcher told of each
// change outside the lock and taking only the changes it has not shown; and a list box over lines
// its owner keeps, which outlive it.
#include "app/widgets/list_lines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/widgets/list_box.h"
#include "tests/support/event_loop.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;

// Counts what it is told; reads the lines back while told, which only works outside their lock.
class CountingWatcher : public LinesWatcher {
 public:
  explicit CountingWatcher(const ListLines& lines) : lines_(lines) {}
  void LinesChanged() override {
    ++changes;
    last_count = lines_.Count();
  }
  void HoldShowing() override { ++holds; }
  void ResumeShowing() override { --holds; }

  std::atomic<int> changes{0};     // LinesChanged calls
  std::atomic<int> last_count{0};  // the count the last call read
  int holds = 0;                   // holds not yet resumed

 private:
  const ListLines& lines_;  // whose changes are told
};

std::vector<LinesChange> Taken(ListLines& lines) {
  std::deque<LinesChange> changes = lines.TakeChanges();
  return {changes.begin(), changes.end()};
}

TEST(ListLines, ChangesWithoutAWatcherKeepNoRecord) {
  ListLines lines;
  lines.Append("a");
  lines.AppendMany({"b", "c", ""});
  lines.SetAt(1, "B");
  lines.RemoveAt(0);
  lines.RemoveAt(7);     // out of range: ignored
  lines.SetAt(-1, "x");  // out of range: ignored
  EXPECT_EQ(lines.Lines(), (Lines{"B", "c", ""}));
  EXPECT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines.LineAt(2), "");
  EXPECT_EQ(lines.LineAt(3), std::nullopt);
  EXPECT_TRUE(Taken(lines).empty());

  EXPECT_EQ(lines.TakeAll(), (Lines{"B", "c", ""}));
  EXPECT_EQ(lines.Count(), 0);
  lines.Replace({"x", "y"});
  EXPECT_EQ(lines.Lines(), (Lines{"x", "y"}));
  lines.Clear();
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_TRUE(Taken(lines).empty());
}

TEST(ListLines, AWatcherTakesTheChangesSinceItLastTook) {
  ListLines lines;
  lines.AppendMany({"a", "b"});
  auto watcher = std::make_shared<CountingWatcher>(lines);
  lines.Watch(watcher);
  // Watching starts from the lines as they are.
  EXPECT_EQ(Taken(lines), (std::vector<LinesChange>{{LinesChange::kReset, 2}}));

  lines.Append("c");
  lines.AppendMany({"d", "e"});  // appends in a row come as one
  lines.SetAt(0, "A");
  lines.RemoveAt(1);
  lines.RemoveAt(9);  // ignored, and not told
  EXPECT_EQ(Taken(lines),
            (std::vector<LinesChange>{
                {LinesChange::kAppend, 3}, {LinesChange::kSet, 0}, {LinesChange::kRemove, 1}}));
  EXPECT_EQ(watcher->changes, 4);
  EXPECT_EQ(watcher->last_count, 4);

  lines.Append("f");
  lines.Replace({"x"});  // a reset makes what came before it moot
  lines.Append("y");
  EXPECT_EQ(Taken(lines),
            (std::vector<LinesChange>{{LinesChange::kReset, 1}, {LinesChange::kAppend, 1}}));
  EXPECT_EQ(lines.TakeAll(), (Lines{"x", "y"}));
  EXPECT_EQ(Taken(lines), (std::vector<LinesChange>{{LinesChange::kReset, 0}}));

  {
    ShowingHeld held(lines);
    EXPECT_EQ(watcher->holds, 1);
  }
  EXPECT_EQ(watcher->holds, 0);

  lines.Watch(nullptr);
  lines.Append("z");
  EXPECT_TRUE(Taken(lines).empty());
  EXPECT_EQ(watcher->changes, 8);
}

TEST(ListLines, WorkersAppendingTogetherLoseNoLine) {
  ListLines lines;
  auto watcher = std::make_shared<CountingWatcher>(lines);
  lines.Watch(watcher);
  constexpr int kWorkers = 4;
  constexpr int kEach = 2000;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&lines, w] {
      for (int i = 0; i < kEach; ++i)
        lines.AppendMany({std::to_string(w), std::to_string(i)});
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  ASSERT_EQ(lines.Count(), kWorkers * kEach * 2);
  EXPECT_EQ(watcher->changes, kWorkers * kEach);
  // Each AppendMany stays whole: its two lines are side by side.
  std::vector<int> next(kWorkers, 0);
  const Lines all = lines.Lines();
  for (size_t i = 0; i < all.size(); i += 2) {
    const int w = std::stoi(all[i]);
    EXPECT_EQ(all[i + 1], std::to_string(next[w]++));
  }
  EXPECT_EQ(Taken(lines), (std::vector<LinesChange>{{LinesChange::kReset, 0},
                                                    {LinesChange::kAppend, kWorkers * kEach * 2}}));
}

TEST(ListLines, AListBoxShowsLinesItsOwnerKeepsAndLeavesThemWhenItGoes) {
  ListLines lines;
  lines.AppendMany({"before", "the box"});
  {
    ListBox box(lines);
    EXPECT_EQ(box.model()->rowCount(), 2);
    EXPECT_EQ(box.model()->index(1, 0).data().toString(), "the box");
    lines.Append("from the owner");  // on the GUI thread: shown at once
    EXPECT_EQ(box.model()->rowCount(), 3);
    std::thread worker([&lines] { lines.SetAt(0, "changed by a worker"); });
    worker.join();
    ASSERT_TRUE(test_support::WaitUntil(
        [&] { return box.model()->index(0, 0).data().toString() == "changed by a worker"; }));
    EXPECT_EQ(&box.lines(), &lines);
  }
  std::thread worker([&lines] { lines.Append("after the box"); });
  worker.join();
  lines.RemoveAt(0);
  EXPECT_EQ(lines.Lines(), (Lines{"the box", "from the owner", "after the box"}));
  EXPECT_TRUE(Taken(lines).empty());
}

}  // namespace
}  // namespace orvandel
