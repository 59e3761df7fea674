// The list box that workers write: the model is exact at once, the widget catches up in
// batches on the GUI thread.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/widgets/list_box.h"
#include "app/widgets/sync_label.h"
#include "tests/support/concat.h"
#include "tests/support/event_loop.h"

namespace orvandel {
namespace {

using test_support::WaitUntil;

// Counts the paint events of the widget it filters.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(int* paints) : paints_(paints) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      ++*paints_;
    return false;
  }

 private:
  int* paints_;  // where the count goes
};

TEST(ListBoxTest, WorkerAppendsReachTheWidgetInBatches) {
  ListBox box;
  int inserts = 0;
  QObject::connect(box.model(), &QAbstractItemModel::rowsInserted, [&inserts] { ++inserts; });
  std::thread worker([&box] {
    for (int i = 0; i < 10000; ++i)
      box.Append("line " + std::to_string(i));
  });
  worker.join();
  EXPECT_EQ(box.Count(), 10000);          // the model is exact at once
  EXPECT_EQ(box.model()->rowCount(), 0);  // the widget waits for the GUI thread
  ASSERT_TRUE(WaitUntil([&] { return box.model()->rowCount() == 10000; }));
  EXPECT_LE(inserts, 3);
  EXPECT_EQ(box.model()->index(9999, 0).data().toString(), "line 9999");
}

TEST(ListBoxTest, AStreamOfWorkerLinesIsShownAtAPacedRate) {
  ListBox box;
  int inserts = 0;
  QObject::connect(box.model(), &QAbstractItemModel::rowsInserted, [&inserts] { ++inserts; });
  std::atomic<bool> done{false};
  QElapsedTimer clock;
  clock.start();
  std::thread worker([&] {
    for (int i = 0; i < 400; ++i) {
      box.Append("line " + std::to_string(i));
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    done = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return done && box.model()->rowCount() == 400; }));
  const qint64 elapsed = clock.elapsed();
  worker.join();
  // One insertion per flush, and flushes stand at least the interval apart.
  EXPECT_LE(inserts, elapsed / ListBox::kFlushIntervalMs + 1);
  EXPECT_LT(inserts, 400);
}

TEST(ListBoxTest, GuiThreadChangesShowAtOnceAndSelectionFollows) {
  ListBox box;
  box.AppendMany({"a", "b", "c"});
  EXPECT_EQ(box.model()->rowCount(), 3);
  EXPECT_EQ(box.SelectedIndex(), -1);
  box.Select(1);
  EXPECT_EQ(box.SelectedIndex(), 1);
  box.SetAt(1, "B");
  EXPECT_EQ(box.LineAt(1), "B");
  box.RemoveAt(7);  // out of range: ignored
  box.RemoveAt(0);
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"B", "c"}));
  box.Select(5);
  EXPECT_EQ(box.SelectedIndex(), -1);
  EXPECT_EQ(box.TakeAll(), (std::vector<std::string>{"B", "c"}));
  EXPECT_EQ(box.Count(), 0);
  EXPECT_EQ(box.model()->rowCount(), 0);
}

// A scan reports many servers in one go on the GUI thread: their lines are the box's at once and
// reach the widget in one insertion when the outermost hold ends.
TEST(ListBoxTest, GuiThreadChangesHeldReachTheWidgetTogether) {
  ListBox box;
  int inserts = 0;
  QObject::connect(box.model(), &QAbstractItemModel::rowsInserted, [&inserts] { ++inserts; });
  {
    const ShowingHeld outer(box);
    {
      const ShowingHeld inner(box);
      box.Append("a");
      box.AppendMany({"b", "c"});
    }
    box.Append("d");
    EXPECT_EQ(box.Count(), 4);
    EXPECT_EQ(box.LineAt(3), "d");
    EXPECT_EQ(box.model()->rowCount(), 0);
  }
  EXPECT_EQ(box.model()->rowCount(), 4);
  EXPECT_EQ(inserts, 1);
  EXPECT_EQ(box.model()->index(3, 0).data().toString(), "d");
  // Selection sees every change made so far, held or not.
  {
    const ShowingHeld held(box);
    box.Append("e");
    box.Select(4);
    EXPECT_EQ(box.SelectedIndex(), 4);
    box.RemoveAt(0);
  }
  EXPECT_EQ(box.model()->rowCount(), 4);
  EXPECT_EQ(box.model()->index(0, 0).data().toString(), "b");
  // Without a hold a change shows at once again; a resume without a hold changes nothing.
  box.ResumeShowing();
  box.Append("f");
  EXPECT_EQ(box.model()->rowCount(), 5);
}

// A worker's hold does nothing: its changes reach the widget paced, as ever.
TEST(ListBoxTest, AWorkersHoldLeavesItsChangesPaced) {
  ListBox box;
  std::thread worker([&box] {
    const ShowingHeld held(box);
    box.Append("a");
  });
  worker.join();
  ASSERT_TRUE(WaitUntil([&] { return box.model()->rowCount() == 1; }));
  box.Append("b");  // the GUI thread holds nothing
  EXPECT_EQ(box.model()->rowCount(), 2);
}

TEST(ListBoxTest, MixedWorkerChangesKeepTheWidgetEqualToTheModel) {
  ListBox box;
  std::thread worker([&box] {
    for (int round = 0; round < 200; ++round) {
      box.Append(test_support::Concat({"x", std::to_string(round)}));
      if (round % 7 == 0)
        box.RemoveAt(0);
      if (round % 50 == 0)
        box.Clear();
      if (round % 11 == 0)
        box.SetAt(0, "set");
    }
  });
  worker.join();
  ASSERT_TRUE(WaitUntil([&] { return box.model()->rowCount() == box.Count(); }));
  const auto lines = box.Lines();
  for (int i = 0; i < box.Count(); ++i) {
    EXPECT_EQ(box.model()->index(i, 0).data().toString().toStdString(), lines[i]);
  }
}

TEST(SyncLabelTest, WorkerTextReachesTheWidget) {
  SyncLabel label;
  std::thread worker([&label] {
    for (int i = 0; i <= 100; ++i)
      label.SetText(std::to_string(i) + " servers left to test");
  });
  worker.join();
  EXPECT_EQ(label.Text(), "100 servers left to test");
  ASSERT_TRUE(WaitUntil([&] { return label.text() == "100 servers left to test"; }));
}

// Emptying a list of many lines, from the GUI thread and from a worker, again and again: the
// box is empty at once, the widget with it, and the lines given next are kept whole (the old
// lines are freed on a thread of their own).
TEST(ListBoxTest, EmptyingALargeListLeavesItEmptyAtOnce) {
  ListBox box;
  std::vector<std::string> many;
  for (int i = 0; i < 70000; ++i)
    many.push_back("alt.group." + std::to_string(i));
  for (int round = 0; round < 3; ++round) {
    box.AppendMany(many);
    ASSERT_EQ(box.model()->rowCount(), 70000);
    box.Clear();
    EXPECT_EQ(box.Count(), 0);
    EXPECT_EQ(box.model()->rowCount(), 0);
    box.Replace(many);
    std::thread worker([&box] {
      box.Clear();
      box.Append("after");
    });
    worker.join();
    EXPECT_EQ(box.Lines(), std::vector<std::string>{"after"});
    ASSERT_TRUE(WaitUntil([&] { return box.model()->rowCount() == 1; }));
    EXPECT_EQ(box.model()->index(0, 0).data().toString(), "after");
    EXPECT_EQ(box.TakeAll(), std::vector<std::string>{"after"});
  }
}

// A worker's texts in quick succession cost one repaint per interval, not one per text; the
// latest always shows, and one set on the GUI thread shows at once.
TEST(SyncLabelTest, AStreamOfWorkerTextsIsShownAtAPacedRate) {
  SyncLabel label;
  label.resize(200, 20);
  label.show();
  int paints = 0;
  PaintCounter counter(&paints);
  label.installEventFilter(&counter);
  std::atomic<bool> done{false};
  QElapsedTimer clock;
  clock.start();
  std::thread worker([&] {
    for (int i = 0; i < 400; ++i) {
      label.SetText(std::to_string(i) + " servers left to test");
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    done = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return done && label.text() == "399 servers left to test"; }));
  const qint64 elapsed = clock.elapsed();
  worker.join();
  EXPECT_LE(paints, elapsed / SyncLabel::kFlushIntervalMs + 2);
  label.SetText("Stopped ");
  EXPECT_EQ(label.text(), "Stopped ");
}

// A line is shown whole up to kShownChars characters; a longer one shows that many and "…",
// whichever way it came in (append, set, replace), while the box's lines stay whole.
TEST(ListBoxTest, ALongLineIsShownCutAndKeptWhole) {
  constexpr size_t kShown = ListBoxViewModel::kShownChars;
  const std::string fits(kShown, 'a');
  const std::string one_more = std::string(kShown, 'b') + "c";
  const std::string huge = std::string(kShown, 'd') + std::string(1 << 20, 'e');
  const QString cut_b = QString(static_cast<qsizetype>(kShown), 'b') + QChar(0x2026);
  const QString cut_d = QString(static_cast<qsizetype>(kShown), 'd') + QChar(0x2026);
  ListBox box;
  box.AppendMany({fits, one_more, huge});
  auto shown = [&box](int row) { return box.model()->index(row, 0).data().toString(); };
  EXPECT_EQ(shown(0), QString::fromStdString(fits));
  EXPECT_EQ(shown(1), cut_b);
  EXPECT_EQ(shown(2), cut_d);
  box.SetAt(0, huge);
  EXPECT_EQ(shown(0), cut_d);
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{huge, one_more, huge}));
  box.Replace({one_more});
  EXPECT_EQ(shown(0), cut_b);
  EXPECT_EQ(box.Lines(), std::vector<std::string>{one_more});
}

}  // namespace
}  // namespace orvandel
