// The word search, "Stop" and "Download Group.zip" in the real window over a real groups.txt.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/base/settings.h"
#include "app/groups/ui/define_newsgroups_page.h"
#include "app/groups/ui/word_search.h"
#include "tests/support/gui_test.h"
#include "tests/support/program_threads.h"
#include "tests/support/thread_refusal.h"
#include "tests/support/word_search_driver.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
using test_support::SearchFor;
using test_support::WaitUntil;
using test_support::WindowFixture;
using test_support::WriteBytes;

constexpr const char* kFinished = test_support::kFinishedSearching;

const char kMasterList[] =
    "alt.test\r\ncomp.lang.c\r\ncomp.os.linux\r\nde.comp.lang.java\r\ncomp.lang.c\r\n"
    "sci.lang\r\nalt.comp.lang\r\n";

TEST(WordSearch, ListsEveryLineHoldingAllWordsThenTheClosingLine) {
  WindowFixture f;
  WriteBytes(f.dir.File("groups.txt"), kMasterList);
  DefineNewsgroupsPage& page = f.Open().defineNewsgroupsPage;
  const Lines expected = {"comp.lang.c", "de.comp.lang.java", "comp.lang.c", "alt.comp.lang",
                          kFinished};
  EXPECT_EQ(SearchFor(page, "comp lang"), expected);
  // Extra blanks and another order give the same list; a new search empties the old one.
  EXPECT_EQ(SearchFor(page, "   lang    comp  "), expected);
  EXPECT_EQ(SearchFor(page, "Lang"), Lines{kFinished});
  EXPECT_EQ(SearchFor(page, ""), Lines{kFinished});
  EXPECT_EQ(SearchFor(page, "   "), Lines{kFinished});
  EXPECT_EQ(SearchFor(page, "comp.lang.c c c c c c c c ."),
            (Lines{"comp.lang.c", "comp.lang.c", kFinished}));
  EXPECT_EQ(SearchFor(page, "comp.lang.c c c c c c c c . ."), Lines{kFinished});
  EXPECT_TRUE(f.ui.messages().empty());
}

TEST(WordSearch, EnterInTheSearchFieldSearches) {
  WindowFixture f;
  WriteBytes(f.dir.File("groups.txt"), "a.b\nc.d");
  DefineNewsgroupsPage& page = f.Open().defineNewsgroupsPage;
  page.searchField.setText("d");
  emit page.searchField.returnPressed();
  EXPECT_TRUE(WaitUntil([&] { return page.matchList.Count() == 2; }));
  EXPECT_EQ(page.matchList.Lines(), (Lines{"c.d", kFinished}));
}

TEST(WordSearch, WithoutAMasterListOnlyTheClosingLine) {
  WindowFixture f;
  DefineNewsgroupsPage& page = f.Open().defineNewsgroupsPage;
  EXPECT_TRUE(page.downloadHintPanel.isVisibleTo(&page));
  EXPECT_EQ(SearchFor(page, "comp"), Lines{kFinished});
  // A master list that cannot be read ends the same way.
  std::filesystem::create_directory(f.dir.File("groups.txt"));
  EXPECT_EQ(SearchFor(page, "comp"), Lines{kFinished});
  EXPECT_TRUE(f.ui.messages().empty());
}

// A match list that holds the first lines a worker hands it until released: the worker waits in
// the middle of the file with that match in hand (and its search's lock held).
class HoldingMatches : public LineSink {
 public:
  ~HoldingMatches() override { Release(); }

  void Append(std::string line) override { AppendMany({std::move(line)}); }
  void AppendMany(std::vector<std::string> lines) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!used_) {
      used_ = true;
      held_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    }
    lines_.insert(lines_.end(), lines.begin(), lines.end());
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }
  Lines Shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  // The search's closing line is shown.
  bool Closed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !lines_.empty() && lines_.back() == kFinished;
  }
  // Whether a worker waits at the hold.
  bool Holding() {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_ && !released_;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;                 // guards the flags and lines_
  std::condition_variable changed_;  // signals held_ and released_
  bool used_ = false;                // the first append has come
  bool held_ = false;                // a worker waits at the hold
  bool released_ = false;            // the worker may go on
  Lines lines_;                      // what the list shows
};

// A word search over groups.txt in a folder of its own, filling a holding match list.
struct HeldSearch {
  test_support::TempDir dir;
  HoldingMatches matches;
  WorkerSet workers;
  WordSearch search{matches, [this] { matches.Clear(); }, workers, dir.File("groups.txt")};
};

TEST(WordSearch, StopKeepsTheMatchesWithoutTheClosingLine) {
  HeldSearch held;
  auto& [dir, matches, workers, search] = held;
  WriteBytes(dir.File("groups.txt"), "comp.a\nalt.b\ncomp.c\ncomp.d\n");
  const int threads = test_support::ProgramThreadCount();
  search.Start("comp");
  ASSERT_TRUE(WaitUntil([&] { return matches.Holding(); }));
  // "Stop" while the worker holds its first match, the rest of the file unread.
  search.Stop();
  matches.Release();
  ASSERT_TRUE(WaitUntil([&] { return test_support::ProgramThreadCount() == threads; }));
  EXPECT_EQ(matches.Shown(), Lines{"comp.a"});
  // A new search starts afresh.
  search.Start("comp");
  ASSERT_TRUE(WaitUntil([&] { return matches.Closed(); }));
  EXPECT_EQ(matches.Shown(), (Lines{"comp.a", "comp.c", "comp.d", kFinished}));
}

TEST(WordSearch, ANewSearchEndsTheRunningOneBeforeEmptyingTheList) {
  // Later matches of the older search lie a few reads further on.
  std::string old_list = "comp.old.1\n";
  for (int i = 0; i < 100000; ++i)
    old_list += "alt.filler." + std::to_string(i) + "\n";
  old_list += "comp.old.2\ncomp.old.3\n";
  HeldSearch held;
  auto& [dir, matches, workers, search] = held;
  WriteBytes(dir.File("groups.txt"), old_list);
  const int threads = test_support::ProgramThreadCount();
  search.Start("comp");
  ASSERT_TRUE(WaitUntil([&] { return matches.Holding(); }));
  // The older search goes on in its open file while the newer one reads a new groups.txt; the
  // newer one's start waits for the older one's pending line, then empties the list.
  std::filesystem::remove(dir.File("groups.txt"));
  WriteBytes(dir.File("groups.txt"), "comp.new.1\ncomp.new.2\n");
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    matches.Release();
  });
  search.Start("comp");
  releaser.join();
  ASSERT_TRUE(
      WaitUntil([&] { return matches.Closed() && test_support::ProgramThreadCount() == threads; }));
  EXPECT_EQ(matches.Shown(), (Lines{"comp.new.1", "comp.new.2", kFinished}));
}

// A search the system refuses a thread ends with a message; the next one searches as usual.
TEST(WordSearch, AThreadTheSystemRefusesEndsTheSearchWithAMessage) {
  WindowFixture f;
  WriteBytes(f.dir.File("groups.txt"), kMasterList);
  DefineNewsgroupsPage& page = f.Open().defineNewsgroupsPage;
  page.searchField.setText("comp");
  {
    const test_support::RefuseThreadsAfter refusal(f.threads, 0);
    page.searchButton.click();
  }
  EXPECT_EQ(f.ui.messages(), Lines{test_support::kThreadRefused});
  EXPECT_EQ(page.matchList.Count(), 0);
  EXPECT_EQ(SearchFor(page, "sci"), (Lines{"sci.lang", kFinished}));
  EXPECT_EQ(test_support::ReadBytes(f.dir.File("groups.txt")), kMasterList);
}

TEST(DownloadHint, OpensTheArchiveAddressAndHidesThePanelWhenThatStarts) {
  WindowFixture f;
  DefineNewsgroupsPage& page = f.Open().defineNewsgroupsPage;
  ASSERT_TRUE(page.downloadHintPanel.isVisibleTo(&page));
  const std::string archive = Settings().group_zip;  // the window's default
  f.ui.SetOpenSucceeds(false);
  page.downloadGroupListButton.click();
  EXPECT_EQ(f.ui.opened(), Lines{archive});
  EXPECT_TRUE(page.downloadHintPanel.isVisibleTo(&page));
  f.ui.SetOpenSucceeds(true);
  page.downloadGroupListButton.click();
  EXPECT_EQ(f.ui.opened(), (Lines{archive, archive}));
  EXPECT_FALSE(page.downloadHintPanel.isVisibleTo(&page));
  EXPECT_TRUE(f.ui.messages().empty());
}

// The master list unpacked while the program runs: the first search that reads it shows its
// matches in front, where the download hint was. Before that a search leaves the hint alone.
TEST(DownloadHint, ASearchThatFindsTheMasterListShowsItsMatchesInFront) {
  WindowFixture f;
  MainWindow& window = f.Open();
  window.show();
  window.defineSearchAction->trigger();
  DefineNewsgroupsPage& page = window.defineNewsgroupsPage;
  ASSERT_TRUE(page.downloadHintPanel.isVisible());
  // What the user sees at the middle of the match list: the hint, or one of the list's rows.
  auto in_front = [&] { return page.childAt(page.matchList.geometry().center()); };
  EXPECT_TRUE(page.downloadHintPanel.isAncestorOf(in_front()) ||
              in_front() == &page.downloadHintPanel);

  EXPECT_EQ(SearchFor(page, "comp"), Lines{kFinished});
  test_support::Pump(50);
  EXPECT_TRUE(page.downloadHintPanel.isVisible());

  WriteBytes(f.dir.File("groups.txt"), kMasterList);
  EXPECT_EQ(SearchFor(page, "lang comp"),
            (Lines{"comp.lang.c", "de.comp.lang.java", "comp.lang.c", "alt.comp.lang", kFinished}));
  EXPECT_TRUE(WaitUntil([&] { return !page.downloadHintPanel.isVisible(); }));
  EXPECT_TRUE(in_front() == &page.matchList || page.matchList.isAncestorOf(in_front()));
  EXPECT_TRUE(f.ui.messages().empty());
}

}  // namespace
}  // namespace orvandel
