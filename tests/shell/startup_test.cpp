// The start-up sequence over a real data folder, with and without each data file.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/io/lines_file.h"
#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using test_support::ReadBytes;
using test_support::WindowFixture;
using test_support::WriteBytes;
using Lines = std::vector<std::string>;

// An empty folder has no groups.txt either, so this start takes the default path for each list and
// the hint path for the master list. The lists in the window and the bytes on disk are checked
// separately, since a default shown but not written, or written but not shown, would pass one of
// the two checks.
TEST(StartUp, FirstStartInAnEmptyFolderCreatesTheDefaults) {
  WindowFixture f;
  MainWindow& w = f.Open();
  const Settings defaults;
  EXPECT_EQ(ReadBytes(f.dir.File("test.txt")), "alt.test");
  // The line end stands between the two pages only; the last line has none, as with the single
  // line of test.txt.
  EXPECT_EQ(ReadBytes(f.dir.File("websites.txt")),
            defaults.first_server_page + "\r\n" + defaults.second_server_page);
  EXPECT_EQ(w.defineNewsgroupsPage.requiredList.Lines(), Lines{"alt.test"});
  EXPECT_EQ(w.findServersPage.webAddressList.Lines(),
            (Lines{defaults.first_server_page, defaults.second_server_page}));
  EXPECT_EQ(w.findServersPage.serverListBox.Count(), 0);
  EXPECT_EQ(w.findServersPage.serverList.Count(), 0);
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "");
  // The server list has no default: it starts empty, and no file is made for it.
  EXPECT_FALSE(test_support::Exists(f.dir.File("servers.txt")));
  // No master list: the download hint panel covers the match list box.
  EXPECT_TRUE(w.defineNewsgroupsPage.downloadHintPanel.isVisibleTo(&w.defineNewsgroupsPage));
  EXPECT_TRUE(w.defineNewsgroupsPage.downloadHintPanel.geometry().intersects(
      w.defineNewsgroupsPage.matchList.geometry()));
  EXPECT_TRUE(f.ui.messages().empty());
  EXPECT_FALSE(w.searchServersPage.state().Halted());
}

TEST(StartUp, SecondStartReadsTheDefaultsBack) {
  WindowFixture f;
  f.Open();
  // The first window must be gone before the second opens, so that what the second shows can only
  // come from the files left in the folder.
  f.window.reset();
  MainWindow& again = f.Open();
  EXPECT_EQ(again.defineNewsgroupsPage.requiredList.Lines(), Lines{"alt.test"});
  EXPECT_EQ(again.findServersPage.webAddressList.Count(), 2);
  EXPECT_EQ(ReadBytes(f.dir.File("test.txt")), "alt.test");
}

// CR, LF and CR LF each end a line, in the same file too, and a last line needs no end.
TEST(StartUp, LoadsExistingFilesWithAnyLineEnds) {
  WindowFixture f;
  // One line in groups.txt is enough of a master list to keep the hint panel hidden.
  WriteBytes(f.dir.File("groups.txt"), "alt.test\r\n");
  WriteBytes(f.dir.File("websites.txt"), "");
  // LF ends the first name, the first CR the second, and the next CR an empty line; the last name
  // has no end. That makes four entries, with the empty one and the repeated one kept and counted
  // in the status text.
  WriteBytes(f.dir.File("servers.txt"), "news.a.example\nnews.b.example\r\rnews.a.example");
  WriteBytes(f.dir.File("test.txt"), "comp.lang.c\rde.test\r");
  MainWindow& w = f.Open();
  EXPECT_FALSE(w.defineNewsgroupsPage.downloadHintPanel.isVisibleTo(&w.defineNewsgroupsPage));
  // An empty websites.txt is an empty list, not the defaults.
  EXPECT_EQ(w.findServersPage.webAddressList.Count(), 0);
  EXPECT_EQ(ReadBytes(f.dir.File("websites.txt")), "");
  const Lines servers = {"news.a.example", "news.b.example", "", "news.a.example"};
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), servers);
  EXPECT_EQ(w.findServersPage.serverList.Count(), 4);
  EXPECT_EQ(w.findServersPage.serverList.Entries(), servers);
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 4 servers");
  EXPECT_EQ(w.defineNewsgroupsPage.requiredList.Lines(), (Lines{"comp.lang.c", "de.test"}));
}

TEST(StartUp, FilesThatOpenButCannotBeReadAreNeverReplaced) {
  WindowFixture f;
  for (const char* name : {"websites.txt", "servers.txt", "test.txt"}) {
    // A directory under the file's name exists, yet reading lines from it fails. The lists must
    // then stay empty, without the defaults that a missing file would bring.
    std::filesystem::create_directory(f.dir.File(name));
  }
  MainWindow& w = f.Open();
  EXPECT_TRUE(std::filesystem::is_directory(f.dir.File("websites.txt")));
  EXPECT_TRUE(std::filesystem::is_directory(f.dir.File("test.txt")));
  EXPECT_EQ(w.findServersPage.webAddressList.Count(), 0);
  EXPECT_EQ(w.defineNewsgroupsPage.requiredList.Count(), 0);
  EXPECT_EQ(w.findServersPage.serverListBox.Count(), 0);
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(),
            "");  // a failed read does not set the count
}

TEST(StartUp, FilesThatExistButCannotBeOpenedAreNeverReplaced) {
  WindowFixture f;
  // A loop of links exists but cannot be opened (as root, a permission would not stop it).
  for (const char* name : {"websites.txt", "test.txt"}) {
    // Each link names itself, and a relative target is looked up in the link's own folder, so
    // following it never ends.
    std::filesystem::create_symlink(name, f.dir.File(name));
  }
  MainWindow& w = f.Open();
  for (const char* name : {"websites.txt", "test.txt"}) {
    // is_symlink looks at the link without following it, so a regular file put in its place would
    // fail here.
    EXPECT_TRUE(std::filesystem::is_symlink(f.dir.File(name))) << name;
  }
  EXPECT_EQ(w.findServersPage.webAddressList.Count(), 0);
  EXPECT_EQ(w.defineNewsgroupsPage.requiredList.Count(), 0);
}

TEST(StartUp, BytesAboveAsciiRoundTripThroughTheLists) {
  WindowFixture f;
  // The last two bytes are not valid UTF-8, so a conversion that assumed UTF-8 anywhere between
  // file, list and file would change them.
  const std::string name = "de.alt.gr\xfc\xdf";
  WriteBytes(f.dir.File("test.txt"), name + "\r\n");
  MainWindow& w = f.Open();
  ASSERT_EQ(w.defineNewsgroupsPage.requiredList.Lines(), Lines{name});
  w.defineNewsgroupsPage.SaveRequiredList();
  EXPECT_EQ(ReadBytes(f.dir.File("test.txt")), name + "\r\n");
}

TEST(StartUp, EmptyLinesOfTheRequiredListAreKept) {
  WindowFixture f;
  // Read in order: CR LF gives "", then "alt.a", LF gives "", CR gives "", then "alt.b", and the
  // last CR LF gives "". LF followed by CR counts as two line ends, unlike CR LF.
  WriteBytes(f.dir.File("test.txt"), "\r\nalt.a\n\n\ralt.b\r\n\r\n");
  MainWindow& w = f.Open();
  EXPECT_EQ(w.defineNewsgroupsPage.requiredList.Lines(), (Lines{"", "alt.a", "", "", "alt.b", ""}));
}

TEST(StartUp, DataFilesThatAreLinksAreReadAndWrittenThrough) {
  WindowFixture f;
  std::filesystem::create_directory(f.dir.File("store"));
  WriteBytes(f.dir.File("store/wanted.txt"), "alt.a\r\n");
  std::filesystem::create_symlink("store/wanted.txt", f.dir.File("test.txt"));
  // A link to a file yet to be made gets the default written to that file.
  std::filesystem::create_symlink("store/pages.txt", f.dir.File("websites.txt"));
  MainWindow& w = f.Open();
  EXPECT_EQ(w.defineNewsgroupsPage.requiredList.Lines(), Lines{"alt.a"});
  w.defineNewsgroupsPage.groupField.setText("alt.b");
  // The click adds the group and also saves the list; no separate save is called before the file
  // is read below.
  w.defineNewsgroupsPage.submitGroupButton.click();
  // A save that renamed a new file over the link itself would leave a regular file here and the
  // old text in store.
  EXPECT_TRUE(std::filesystem::is_symlink(f.dir.File("test.txt")));
  EXPECT_EQ(ReadBytes(f.dir.File("store/wanted.txt")), "alt.a\r\nalt.b\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(f.dir.File("websites.txt")));
  const Settings defaults;
  EXPECT_EQ(ReadBytes(f.dir.File("store/pages.txt")),
            defaults.first_server_page + "\r\n" + defaults.second_server_page);
}

TEST(StartUp, TemporaryFilesLeftByAKilledSaveAreRemoved) {
  WindowFixture f;
  // A left-over name is a dot, the name of a data file, ".tmp" and digits.
  const Lines left_over = {".groups.txt.tmp123", ".test.txt.tmp4",       ".websites.txt.tmp5",
                           ".servers.txt.tmp6",  ".testresult.txt.tmp7", ".SearchResult.html.tmp8"};
  // Each of these misses one part of that pattern: a data file's name, digits at the end, the
  // leading dot.
  const Lines someone_elses = {".notes.txt.tmp1", ".groups.txt.tmpX", "groups.txt.tmp1"};
  for (const auto& name : left_over)
    WriteBytes(f.dir.File(name), "part of a save");
  for (const auto& name : someone_elses)
    WriteBytes(f.dir.File(name), "kept");
  f.Open();
  for (const auto& name : left_over)
    EXPECT_FALSE(test_support::Exists(f.dir.File(name))) << name;
  for (const auto& name : someone_elses)
    EXPECT_TRUE(test_support::Exists(f.dir.File(name))) << name;
}

}  // namespace
}  // namespace orvandel
