// The word search, "Stop" and "Download Group.zip" in the real window over a real groups.txt.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/groups/search_worker.h"
#include "app/io/unique_fd.h"
#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
using testing::WaitUntil;
using testing::WindowFixture;
using testing::WriteBytes;

constexpr char kFinished[] = "Finished searching.";

const char kMasterList[] =
    "alt.test\r\ncomp.lang.c\r\ncomp.os.linux\r\nde.comp.lang.java\r\ncomp.lang.c\r\n"
    "sci.lang\r\nalt.comp.lang\r\n";

// Runs a search for `text` and waits for its closing line.
Lines SearchFor(Quorvane& w, const std::string& text) {
  w.textField1.setText(QString::fromLatin1(text.c_str()));
  w.button15.click();
  EXPECT_TRUE(WaitUntil([&] {
    auto last = w.list7.LineAt(w.list7.Count() - 1);
    return last && *last == kFinished;
  })) << text;
  return w.list7.Lines();
}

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

// groups.txt as a named pipe that the test writes into, so a search is held open mid-file.
class PipedMasterList {
 public:
  explicit PipedMasterList(const std::string& path) : path_(path) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  }
  // REQUIRES: a search has started and opens the pipe for reading.
  void Open() { fd_.reset(::open(path_.c_str(), O_WRONLY | O_CLOEXEC)); }
  void Write(const std::string& bytes) {
    ASSERT_EQ(::write(fd_.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Close() { fd_.reset(); }

 private:
  std::string path_;  // where the pipe lies
  UniqueFd fd_;       // its write end
};

TEST(WordSearch, StopKeepsTheMatchesWithoutTheClosingLine) {
  WindowFixture f;
  Quorvane& w = f.Open();
  PipedMasterList pipe(f.dir.File("groups.txt"));
  w.textField1.setText("comp");
  w.button15.click();
  pipe.Open();
  pipe.Write("comp.a\nalt.b\ncomp.c\n");
  ASSERT_TRUE(WaitUntil([&] { return w.list7.Count() == 2; }));
  const std::shared_ptr<Search> stopped = w.sch.lock();
  w.button21.click();
  EXPECT_TRUE(w.schst.load());
  pipe.Write("comp.d\ncomp.e\n");
  pipe.Close();
  ASSERT_TRUE(WaitUntil([&] { return stopped->Finished(); }));
  testing::Pump(50);
  EXPECT_EQ(w.list7.Lines(), (Lines{"comp.a", "comp.c"}));
  // "Search" again starts afresh.
  std::filesystem::remove(f.dir.File("groups.txt"));
  WriteBytes(f.dir.File("groups.txt"), "comp.x\n");
  EXPECT_EQ(SearchFor(w, "comp"), (Lines{"comp.x", kFinished}));
  EXPECT_FALSE(w.schst.load());
}

TEST(WordSearch, ANewSearchEndsTheRunningOneBeforeEmptyingTheList) {
  WindowFixture f;
  Quorvane& w = f.Open();
  PipedMasterList pipe(f.dir.File("groups.txt"));
  w.textField1.setText("comp");
  w.button15.click();
  pipe.Open();
  pipe.Write("comp.old.1\n");
  ASSERT_TRUE(WaitUntil([&] { return w.list7.Count() == 1; }));
  const std::shared_ptr<Search> older = w.sch.lock();
  // The older search is still reading the pipe when the newer one starts on a plain file.
  std::filesystem::remove(f.dir.File("groups.txt"));
  WriteBytes(f.dir.File("groups.txt"), "comp.new.1\ncomp.new.2\n");
  EXPECT_EQ(SearchFor(w, "comp"), (Lines{"comp.new.1", "comp.new.2", kFinished}));
  pipe.Write("comp.old.2\ncomp.old.3\n");
  pipe.Close();
  ASSERT_TRUE(WaitUntil([&] { return older->Finished(); }));
  testing::Pump(50);
  EXPECT_EQ(w.list7.Lines(), (Lines{"comp.new.1", "comp.new.2", kFinished}));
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
