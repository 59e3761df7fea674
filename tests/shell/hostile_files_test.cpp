// Hostile things in place of each data file, met by the real window's start-up (and the word
// search and the merge over groups.txt): each counts as unreadable or keeps what came before a
// line beyond the limit, nothing blocks, nothing is rewritten, and memory stays bounded.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QPixmap>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/groups/master_list_merge.h"
#include "app/io/line_limit.h"
#include "app/io/unique_fd.h"
#include "tests/support/file_permissions.h"
#include "tests/support/gui_test.h"
#include "tests/support/process_memory.h"
#include "tests/support/runaway_guard.h"
#include "tests/support/word_search_driver.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test_support::kMiB;
using test_support::SearchFor;
using test_support::WindowFixture;
using test_support::WriteBytes;
using Lines = std::vector<std::string>;

constexpr const char* kFinished = test_support::kFinishedSearching;

enum class Hostile { kFifo, kDevZero, kDevUrandom, kSparse2G, kLongLine, kFolder, kLinkLoop };

const char* NameOf(Hostile hostile) {
  switch (hostile) {
    case Hostile::kFifo:
      return "a FIFO";
    case Hostile::kDevZero:
      return "a link to /dev/zero";
    case Hostile::kDevUrandom:
      return "a link to /dev/urandom";
    case Hostile::kSparse2G:
      return "a 2 GB sparse file";
    case Hostile::kLongLine:
      return "a line beyond the limit";
    case Hostile::kFolder:
      return "a folder";
    case Hostile::kLinkLoop:
      return "a loop of links";
  }
  return "?";
}

// The lines before the over-long line of kLongLine, which every reader keeps.
const Lines kLinesBeforeTheLongOne = {"comp.a", "comp.b"};

void Place(Hostile hostile, const std::string& path) {
  switch (hostile) {
    case Hostile::kFifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);  // no writer: a plain open would wait for good
      break;
    case Hostile::kDevZero:
      fs::create_symlink("/dev/zero", path);
      break;
    case Hostile::kDevUrandom:
      fs::create_symlink("/dev/urandom", path);
      break;
    case Hostile::kSparse2G: {
      UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
      ASSERT_TRUE(fd.valid());
      ASSERT_EQ(::ftruncate(fd.get(), off_t{2} << 30), 0);
      break;
    }
    case Hostile::kLongLine:
      WriteBytes(path,
                 "comp.a\r\ncomp.b\r\n" + std::string(kMaxLineBytes + 1, 'x') + "\r\ncomp.c\r\n");
      break;
    case Hostile::kFolder:
      fs::create_directory(path);
      break;
    case Hostile::kLinkLoop:
      fs::create_symlink(fs::path(path).filename(), path);
      break;
  }
}

// What lies at a path, to tell that nothing replaced or rewrote it.
struct Snapshot {
  fs::file_type type = fs::file_type::none;
  off_t size = 0;
  int64_t modified_ns = 0;
  std::string link;  // a link's target
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const std::string& path) {
  Snapshot snapshot;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0)
    return snapshot;
  snapshot.type = fs::symlink_status(path).type();
  snapshot.size = st.st_size;
  snapshot.modified_ns = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  if (S_ISLNK(st.st_mode))
    snapshot.link = fs::read_symlink(path).string();
  return snapshot;
}

// Whether the hostile thing is a regular file, which opens (and then fails part-way or not).
bool OpensAsFile(Hostile hostile) {
  return hostile == Hostile::kSparse2G || hostile == Hostile::kLongLine;
}

// The lines a reader keeps of the hostile thing.
Lines KeptLines(Hostile hostile) {
  return hostile == Hostile::kLongLine ? kLinesBeforeTheLongOne : Lines{};
}

// The window's outcome for the hostile thing in place of `file`.
void ExpectOutcome(MainWindow& w, const std::string& file, Hostile hostile,
                   const std::string& path) {
  const Lines kept = KeptLines(hostile);
  if (file == "servers.txt") {
    EXPECT_EQ(w.findServersPage.serverListBox.Lines(), kept);
    EXPECT_EQ(w.findServersPage.serverList.Count(), static_cast<int32_t>(kept.size()));
    EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(),
              "");  // the file was never read to its end
  } else if (file == "websites.txt") {
    EXPECT_EQ(w.findServersPage.webAddressList.Lines(), kept);  // no default addresses either
  } else if (file == "test.txt") {
    EXPECT_EQ(w.defineNewsgroupsPage.requiredList.Lines(), kept);  // no default "alt.test" either
  } else if (file == "groups.txt") {
    // What cannot be opened as a file counts as missing, as for the search and the merge.
    EXPECT_EQ(w.defineNewsgroupsPage.downloadHintPanel.isVisibleTo(&w.defineNewsgroupsPage),
              !OpensAsFile(hostile));
    Lines listed = kept;
    listed.push_back(kFinished);
    EXPECT_EQ(SearchFor(w.defineNewsgroupsPage, "comp"), listed);
    EXPECT_EQ(MergeWithMasterList(path, {"alt.new"}).status, MergeStatus::kMasterUnreadable);
  } else if (file == "orvandel.jpg") {
    EXPECT_EQ(w.aboutPage.logoCanvas.isVisibleTo(&w.aboutPage), OpensAsFile(hostile));
    EXPECT_TRUE(w.aboutPage.logoCanvas.image().isNull());
  }
}

TEST(HostileFiles, EachCountsAsUnreadableWithoutBlockingOrUnboundedMemory) {
  const char* const files[] = {"servers.txt", "websites.txt", "test.txt", "groups.txt",
                               "orvandel.jpg"};
  const Hostile hostiles[] = {Hostile::kFifo,     Hostile::kDevZero,  Hostile::kDevUrandom,
                              Hostile::kSparse2G, Hostile::kLongLine, Hostile::kFolder,
                              Hostile::kLinkLoop};
  uint64_t largest_growth = 0;
  std::string largest_case;
  for (const char* file : files) {
    for (const Hostile hostile : hostiles) {
      const std::string name = std::string(file) + " as " + NameOf(hostile);
      SCOPED_TRACE(name);
      WindowFixture f;
      const std::string path = f.dir.File(file);
      Place(hostile, path);
      const Snapshot before = Take(path);
      const test_support::RunawayGuard guard(name);
      const test_support::PeakGrowth growth;
      MainWindow& w = f.Open();
      // The start-up has ended and the window is drawn.
      EXPECT_TRUE(w.isVisible());
      EXPECT_FALSE(w.grab().isNull());
      ExpectOutcome(w, file, hostile, path);
      EXPECT_TRUE(f.ui.messages().empty());
      f.window.reset();
      EXPECT_TRUE(Take(path) == before) << "replaced or rewritten";
      const uint64_t grown = growth.GrowthBytes();
      EXPECT_LT(grown, 200 * kMiB);
      if (grown > largest_growth) {
        largest_growth = grown;
        largest_case = name;
      }
    }
  }
  std::printf("largest growth of the peak resident memory: %.1f MiB (%s)\n",
              static_cast<double>(largest_growth) / static_cast<double>(kMiB),
              largest_case.c_str());
}

TEST(HostileFiles, AReadOnlyDataFolderStillGetsTheDefaultLists) {
  WindowFixture f;
  ASSERT_EQ(::chmod(f.dir.path().c_str(), 0555), 0);
  {
    const test_support::PermissionsHold permissions;  // the folder is read-only for root too
    MainWindow& w = f.Open();
    const Settings defaults;
    EXPECT_EQ(w.defineNewsgroupsPage.requiredList.Lines(), Lines{"alt.test"});
    EXPECT_EQ(w.findServersPage.webAddressList.Lines(),
              (Lines{defaults.first_server_page, defaults.second_server_page}));
    EXPECT_EQ(w.findServersPage.serverListBox.Count(), 0);
    EXPECT_TRUE(w.defineNewsgroupsPage.downloadHintPanel.isVisibleTo(&w.defineNewsgroupsPage));
    EXPECT_TRUE(f.ui.messages().empty());
    f.window.reset();
  }
  ::chmod(f.dir.path().c_str(), 0755);
  EXPECT_TRUE(fs::is_empty(f.dir.path()));
}

}  // namespace
}  // namespace orvandel
