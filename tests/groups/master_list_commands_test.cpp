// The word search, "Stop" and "Download Group.zip" in the real window over a real groups.txt.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/groups/search_worker.h"
#include "tests/support/gui_test.h"
#include "tests/support/thread_refusal.h"
#include "tests/support/word_search_driver.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
using testing::SearchFor;
using testing::WaitUntil;
using testing::WindowFixture;
using testing::WriteBytes;

constexpr const char* kFinished = testing::kFinishedSearching;

const char kMasterList[] =
    "alt.test\r\ncomp.lang.c\r\ncomp.os.linux\r\nde.comp.lang.java\r\ncomp.lang.c\r\n"
    "sci.lang\r\nalt.comp.lang\r\n";

TEST(WordSearch, ListsEveryLineHoldingAllWordsThenTheClosingLine) {
  WindowFixture f;
  WriteBytes(f.dir.File("groups.txt"), kMasterList);
  Quorvane& w = f.Open();
  const Lines expected = {"comp.lang.c", "de.comp.lang.java", "comp.lang.c", "alt.comp.lang",
                          kFinished};
  EXPECT_EQ(SearchFor(w, "comp lang"), expected);
  // Extra blanks and another order give the same list; a new search empties the old one.
  EXPECT_EQ(SearchFor(w, "   lang    comp  "), expected);
  EXPECT_EQ(SearchFor(w, "Lang"), Lines{kFinished});
  EXPECT_EQ(SearchFor(w, ""), Lines{kFinished});
  EXPECT_EQ(SearchFor(w, "   "), Lines{kFinished});
  EXPECT_EQ(SearchFor(w, "comp.lang.c c c c c c c c ."),
            (Lines{"comp.lang.c", "comp.lang.c", kFinished}));
  EXPECT_EQ(SearchFor(w, "comp.lang.c c c c c c c c . ."), Lines{kFinished});
  EXPECT_TRUE(f.ui.messages().empty());
}

TEST(WordSearch, EnterInTheSearchFieldSearches) {
  WindowFixture f;
  WriteBytes(f.dir.File("groups.txt"), "a.b\nc.d");
  Quorvane& w = f.Open();
  w.textField1.setText("d");
  emit w.textField1.returnPressed();
  EXPECT_TRUE(WaitUntil([&] { return w.list7.Count() == 2; }));
  EXPECT_EQ(w.list7.Lines(), (Lines{"c.d", kFinished}));
}

TEST(WordSearch, WithoutAMasterListOnlyTheClosingLine) {
  WindowFixture f;
  Quorvane& w = f.Open();
  EXPECT_TRUE(w.panel7.isVisibleTo(&w.panel2));
  EXPECT_EQ(SearchFor(w, "comp"), Lines{kFinished});
  // A master list that cannot be read ends the same way.
  std::filesystem::create_directory(f.dir.File("groups.txt"));
  EXPECT_EQ(SearchFor(w, "comp"), Lines{kFinished});
  EXPECT_TRUE(f.ui.messages().empty());
}

// Holds the next word search at its first match: when "Search" empties the match list box, a
// helper thread takes the list box's lock and keeps it until released, so the worker waits in
// the middle of the file with that match in hand (and the window's searchLock held).
class FirstMatchHold {
 public:
  explicit FirstMatchHold(ListBox& list) : list_(list) {
    armed_ = QObject::connect(list.model(), &QAbstractItemModel::modelReset, [this] { Take(); });
  }
  ~FirstMatchHold() {
    Release();
    if (releaser_.joinable())
      releaser_.join();
    if (holder_.joinable())
      holder_.join();
  }
  FirstMatchHold(const FirstMatchHold&) = delete;
  FirstMatchHold& operator=(const FirstMatchHold&) = delete;

  // Whether a search worker is waiting at the hold (it holds searchLock while it waits).
  static bool WorkerWaits(Quorvane& w) {
    if (!w.searchLock.try_lock())
      return true;
    w.searchLock.unlock();
    return false;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }
  // Releases from another thread after `ms`, for a GUI thread that is about to wait for the
  // held worker's lock.
  void ReleaseAfter(int ms) {
    releaser_ = std::thread([this, ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      Release();
    });
  }

 private:
  // GUI thread, inside the emptying of the list box: returns once the helper holds the lock.
  void Take() {
    QObject::disconnect(armed_);
    holder_ = std::thread([this] {
      list_.Edit([this](std::vector<std::string>&) {
        std::unique_lock<std::mutex> lock(mutex_);
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
      });
    });
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return held_; });
  }

  ListBox& list_;                    // the match list box
  QMetaObject::Connection armed_;    // fires once, at the next emptying
  std::mutex mutex_;                 // guards held_ and released_
  std::condition_variable changed_;  // signals held_ and released_
  bool held_ = false;                // the helper holds the list box's lock
  bool released_ = false;            // the helper may let go
  std::thread holder_;               // holds the list box's lock
  std::thread releaser_;             // ReleaseAfter's timer
};

TEST(WordSearch, StopKeepsTheMatchesWithoutTheClosingLine) {
  WindowFixture f;
  WriteBytes(f.dir.File("groups.txt"), "comp.a\nalt.b\ncomp.c\ncomp.d\n");
  Quorvane& w = f.Open();
  {
    FirstMatchHold hold(w.list7);
    w.textField1.setText("comp");
    w.button15.click();
    ASSERT_TRUE(WaitUntil([&] { return FirstMatchHold::WorkerWaits(w); }));
    const std::shared_ptr<Search> stopped = w.sch.lock();
    // "Stop" while the worker holds its first match, the rest of the file unread.
    w.button21.click();
    EXPECT_TRUE(w.schst.load());
    hold.Release();
    ASSERT_TRUE(WaitUntil([&] { return stopped->Finished(); }));
  }
  testing::Pump(50);
  EXPECT_EQ(w.list7.Lines(), Lines{"comp.a"});
  // "Search" again starts afresh.
  EXPECT_EQ(SearchFor(w, "comp"), (Lines{"comp.a", "comp.c", "comp.d", kFinished}));
  EXPECT_FALSE(w.schst.load());
}

TEST(WordSearch, ANewSearchEndsTheRunningOneBeforeEmptyingTheList) {
  WindowFixture f;
  // Later matches of the older search lie a few reads further on.
  std::string old_list = "comp.old.1\n";
  for (int i = 0; i < 100000; ++i)
    old_list += "alt.filler." + std::to_string(i) + "\n";
  old_list += "comp.old.2\ncomp.old.3\n";
  WriteBytes(f.dir.File("groups.txt"), old_list);
  Quorvane& w = f.Open();
  FirstMatchHold hold(w.list7);
  w.textField1.setText("comp");
  w.button15.click();
  ASSERT_TRUE(WaitUntil([&] { return FirstMatchHold::WorkerWaits(w); }));
  const std::shared_ptr<Search> older = w.sch.lock();
  // The older search goes on in its open file while the newer one reads a new groups.txt; the
  // newer one's start waits for the older one's pending line, then empties the list.
  std::filesystem::remove(f.dir.File("groups.txt"));
  WriteBytes(f.dir.File("groups.txt"), "comp.new.1\ncomp.new.2\n");
  hold.ReleaseAfter(100);
  EXPECT_EQ(SearchFor(w, "comp"), (Lines{"comp.new.1", "comp.new.2", kFinished}));
  ASSERT_TRUE(WaitUntil([&] { return older->Finished(); }));
  testing::Pump(50);
  EXPECT_EQ(w.list7.Lines(), (Lines{"comp.new.1", "comp.new.2", kFinished}));
}

// A search the system refuses a thread ends with a message; the next one searches as usual.
TEST(WordSearch, AThreadTheSystemRefusesEndsTheSearchWithAMessage) {
  WindowFixture f;
  WriteBytes(f.dir.File("groups.txt"), kMasterList);
  Quorvane& w = f.Open();
  w.textField1.setText("comp");
  {
    const testing::RefuseThreadsAfter refusal(0);
    w.button15.click();
  }
  EXPECT_EQ(f.ui.messages(), Lines{testing::kThreadRefused});
  EXPECT_EQ(w.sch.lock(), nullptr);
  EXPECT_EQ(SearchFor(w, "sci"), (Lines{"sci.lang", kFinished}));
  EXPECT_EQ(testing::ReadBytes(f.dir.File("groups.txt")), kMasterList);
}

TEST(DownloadHint, OpensTheArchiveAddressAndHidesThePanelWhenThatStarts) {
  WindowFixture f;
  Quorvane& w = f.Open();
  ASSERT_TRUE(w.panel7.isVisibleTo(&w.panel2));
  f.ui.SetOpenSucceeds(false);
  w.button14.click();
  EXPECT_EQ(f.ui.opened(), Lines{w.group_zip});
  EXPECT_TRUE(w.panel7.isVisibleTo(&w.panel2));
  f.ui.SetOpenSucceeds(true);
  w.button14.click();
  EXPECT_EQ(f.ui.opened(), (Lines{w.group_zip, w.group_zip}));
  EXPECT_FALSE(w.panel7.isVisibleTo(&w.panel2));
  EXPECT_TRUE(f.ui.messages().empty());
}

}  // namespace
}  // namespace orvandel
