// The Find Servers page's list commands in the real window: open, save, add, "Del", "Clear
// list", and the web-address list with websites.txt.
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "app/servers/ui/server_list.h"
#include "tests/servers/support/add_server.h"
#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using test_support::AddServer;
using test_support::ReadBytes;
using test_support::WindowFixture;
using test_support::WriteBytes;
using Lines = std::vector<std::string>;

constexpr const char* kBlimey = "Blimey! You've got this one already, mate!";

Lines TableOf(MainWindow& w) {
  return w.findServersPage.serverList.Entries();
}

void ExpectServers(MainWindow& w, const Lines& expected) {
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), expected);
  EXPECT_EQ(TableOf(w), expected);
}

void PressEnter(QWidget& field) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(&field, &press);
}

// ---- open ----

TEST(OpenServerList, ReplacesTheListAndShowsTheFindServersPage) {
  WindowFixture f;
  WriteBytes(f.dir.File("servers.txt"), "old.a\r\nold.b\r\nold.c\r\n");
  WriteBytes(f.dir.File("short.txt"), "new.a\nold.a\rnew.b");
  MainWindow& w = f.Open();
  w.ShowSearchServersPage();
  f.ui.AnswerNextDialog(f.dir.File("short.txt"));
  w.openServerListAction->trigger();
  ASSERT_EQ(f.ui.dialogs().size(), 1u);
  EXPECT_EQ(f.ui.dialogs()[0].title, "Open server list");
  EXPECT_EQ(f.ui.dialogs()[0].folder, f.dir.path());
  ExpectServers(w, {"new.a", "old.a", "new.b"});
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 3 servers");
  EXPECT_EQ(test_support::VisiblePage(w), &w.findServersPage);
  // A host only the longer list held is no duplicate any more.
  AddServer(w, "old.c");
  AddServer(w, "old.a");
  EXPECT_EQ(f.ui.messages(), Lines{kBlimey});
  ExpectServers(w, {"new.a", "old.a", "new.b", "old.c"});
}

TEST(OpenServerList, CancelKeepsEverything) {
  WindowFixture f;
  WriteBytes(f.dir.File("servers.txt"), "a\r\nb\r\n");
  MainWindow& w = f.Open();
  w.ShowDefineSearchPage();
  f.ui.AnswerNextDialog(std::nullopt);
  w.OpenServerList();
  ExpectServers(w, {"a", "b"});
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 2 servers");
  EXPECT_EQ(test_support::VisiblePage(w), &w.defineNewsgroupsPage);
}

TEST(OpenServerList, AFileThatCannotBeOpenedEmptiesTheListAndKeepsTheLabel) {
  WindowFixture f;
  WriteBytes(f.dir.File("servers.txt"), "a\r\nb\r\n");
  MainWindow& w = f.Open();
  w.ShowSearchServersPage();
  f.ui.AnswerNextDialog(f.dir.File("missing.txt"));
  w.OpenServerList();
  ExpectServers(w, {});
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 2 servers");
  EXPECT_EQ(test_support::VisiblePage(w), &w.findServersPage);
  EXPECT_TRUE(f.ui.messages().empty());
  AddServer(w, "a");
  EXPECT_TRUE(f.ui.messages().empty());
}

TEST(OpenServerList, AFolderThatOpensButCannotBeReadKeepsTheLabel) {
  WindowFixture f;
  MainWindow& w = f.Open();
  std::filesystem::create_directory(f.dir.File("folder"));
  f.ui.AnswerNextDialog(f.dir.File("folder"));
  w.OpenServerList();
  ExpectServers(w, {});
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "");
  EXPECT_EQ(test_support::VisiblePage(w), &w.findServersPage);
}

// ---- save ----

TEST(SaveServerList, WritesTheLoadedLinesWithCrLfByteForByte) {
  WindowFixture f;
  std::string bytes;
  for (int c = 0; c < 256; ++c) {
    if (c != '\r' && c != '\n')
      bytes.push_back(static_cast<char>(c));
  }
  // Every byte but the line ends, an empty entry in the middle, a last line without an end.
  WriteBytes(f.dir.File("servers.txt"), "first\n" + bytes + "\r\rlast");
  MainWindow& w = f.Open();
  // File > Save > Server List, then "Save list".
  const std::pair<const char*, std::function<void()>> saves[] = {
      {"m.txt", [&] { w.saveServerListAction->trigger(); }},
      {"b.txt", [&] { w.findServersPage.saveServersButton.click(); }}};
  for (const auto& [file, save] : saves) {
    const std::string target = f.dir.File(file);
    f.ui.AnswerNextDialog(target);
    save();
    EXPECT_EQ(ReadBytes(target), "first\r\n" + bytes + "\r\n\r\nlast\r\n");
  }
  const auto dialogs = f.ui.dialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  for (const auto& dialog : dialogs) {
    EXPECT_EQ(dialog.title, "Save As");
    EXPECT_EQ(dialog.file_name, "servers.txt");
    EXPECT_EQ(dialog.folder, f.dir.path());
  }
  // Saved and opened again: the same list, the same bytes.
  f.ui.AnswerNextDialog(f.dir.File("m.txt"));
  w.OpenServerList();
  f.ui.AnswerNextDialog(f.dir.File("again.txt"));
  w.findServersPage.saveServersButton.click();
  EXPECT_EQ(ReadBytes(f.dir.File("again.txt")), ReadBytes(f.dir.File("m.txt")));
  // A save says so, naming the file.
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Saved 4 servers to again.txt");
  EXPECT_TRUE(f.ui.messages().empty());
}

TEST(SaveServerList, AnEmptyListGivesAnEmptyFileAndCancelWritesNothing) {
  WindowFixture f;
  MainWindow& w = f.Open();
  f.ui.AnswerNextDialog(std::nullopt);
  w.findServersPage.SaveServerList();
  EXPECT_FALSE(test_support::Exists(f.dir.File("servers.txt")));
  WriteBytes(f.dir.File("servers.txt"), "old\r\n");
  f.ui.AnswerNextDialog(f.dir.File("servers.txt"));
  w.findServersPage.SaveServerList();
  EXPECT_TRUE(test_support::Exists(f.dir.File("servers.txt")));
  EXPECT_EQ(ReadBytes(f.dir.File("servers.txt")), "");
}

TEST(SaveServerList, AFailedSaveNamesTheFileAndTheReasonAndKeepsTheOldFile) {
  WindowFixture f;
  WriteBytes(f.dir.File("servers.txt"), "a\r\n");
  MainWindow& w = f.Open();
  const std::string target = f.dir.File("no-such-folder/servers.txt");
  f.ui.AnswerNextDialog(target);
  w.findServersPage.SaveServerList();
  ASSERT_EQ(f.ui.messages().size(), 1u);
  EXPECT_EQ(f.ui.messages()[0],
            "Could not save the server list to " + target + ": No such file or directory");
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 1 servers");
}

TEST(SaveServerList, ADeletedServerIsNotSaved) {
  WindowFixture f;
  WriteBytes(f.dir.File("servers.txt"), "a\r\nb\r\nc\r\n");
  MainWindow& w = f.Open();
  w.findServersPage.serverListBox.Select(1);
  w.findServersPage.deleteServerButton.click();
  f.ui.AnswerNextDialog(f.dir.File("out.txt"));
  w.findServersPage.SaveServerList();
  EXPECT_EQ(ReadBytes(f.dir.File("out.txt")), "a\r\nc\r\n");
}

// ---- add, del, clear ----

TEST(AddServer, AppendsOnlyNewTextsCaseSensitively) {
  WindowFixture f;
  WriteBytes(f.dir.File("servers.txt"), "news.example.org\r\nnews.example.org\r\n");
  MainWindow& w = f.Open();
  ExpectServers(w, {"news.example.org", "news.example.org"});  // a load keeps both
  AddServer(w, "news.example.org");
  EXPECT_EQ(f.ui.messages(), Lines{kBlimey});
  AddServer(w, "NEWS.example.org");
  AddServer(w, "caf\xe9.example");
  EXPECT_EQ(f.ui.messages().size(), 1u);
  ExpectServers(w, {"news.example.org", "news.example.org", "NEWS.example.org", "caf\xe9.example"});
  EXPECT_EQ(w.findServersPage.serverField.text(),
            QString::fromLatin1("caf\xe9.example"));  // the field keeps it
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(),
            "Found 2 servers");  // "Add" leaves the label alone
  // Enter in the server address field adds, as "Add" does.
  PressEnter(w.findServersPage.serverField);
  EXPECT_EQ(f.ui.messages(), (Lines{kBlimey, kBlimey}));
  w.findServersPage.serverField.setText("news.enter.example");
  PressEnter(w.findServersPage.serverField);
  ExpectServers(w, {"news.example.org", "news.example.org", "NEWS.example.org", "caf\xe9.example",
                    "news.enter.example"});
}

TEST(AddServer, AnEmptyFieldAddsAnEmptyEntryOnce) {
  WindowFixture f;
  MainWindow& w = f.Open();
  AddServer(w, "");
  AddServer(w, "");
  ExpectServers(w, {""});
  EXPECT_EQ(f.ui.messages(), Lines{kBlimey});
}

TEST(DelServer, RemovesTheSelectedLineFromListAndTable) {
  WindowFixture f;
  WriteBytes(f.dir.File("servers.txt"), "a\r\nb\r\nc\r\n");
  MainWindow& w = f.Open();
  w.findServersPage.deleteServerButton.click();  // nothing selected
  ExpectServers(w, {"a", "b", "c"});
  w.findServersPage.serverListBox.Select(0);
  w.findServersPage.DeleteSelectedServer();
  ExpectServers(w, {"b", "c"});
  EXPECT_EQ(w.findServersPage.serverList.Count(), 2);
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(),
            "Found 3 servers");  // "Del" leaves the label alone
  AddServer(w, "a");
  EXPECT_TRUE(f.ui.messages().empty());
  ExpectServers(w, {"b", "c", "a"});
}

// Every file of `folder` with its bytes.
std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadBytes(entry.path().string());
  return files;
}

TEST(ClearServerList, EmptiesTheListAndTouchesNoFile) {
  WindowFixture f;
  WriteBytes(f.dir.File("servers.txt"), "a\r\nb\r\n");
  // Line ends no save writes, so a rewrite would show.
  WriteBytes(f.dir.File("websites.txt"), "http://a.example/\nhttp://b.example/");
  MainWindow& w = f.Open();
  const std::map<std::string, std::string> before = FilesIn(f.dir.path());
  w.findServersPage.clearServersButton.click();
  ExpectServers(w, {});
  EXPECT_EQ(w.findServersPage.serverList.Count(), 0);
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "0 servers");
  EXPECT_EQ(FilesIn(f.dir.path()), before);
  EXPECT_EQ(ReadBytes(f.dir.File("servers.txt")), "a\r\nb\r\n");
  EXPECT_EQ(ReadBytes(f.dir.File("websites.txt")), "http://a.example/\nhttp://b.example/");
  AddServer(w, "b");
  EXPECT_TRUE(f.ui.messages().empty());
  ExpectServers(w, {"b"});
}

// ---- web addresses ----

TEST(WebAddresses, AddRewritesWebsitesTxtWithCrLfAfterEveryLine) {
  WindowFixture f;
  MainWindow& w = f.Open();  // creates websites.txt with the two defaults
  const Settings defaults;
  w.findServersPage.addWebAddressButton.click();  // the field still holds "http://"
  EXPECT_EQ(w.findServersPage.webAddressList.Lines(),
            (Lines{defaults.first_server_page, defaults.second_server_page, "http://"}));
  EXPECT_EQ(ReadBytes(f.dir.File("websites.txt")),
            defaults.first_server_page + "\r\n" + defaults.second_server_page + "\r\nhttp://\r\n");
}

TEST(WebAddresses, EnterAppendsTheSameTextEachTime) {
  WindowFixture f;
  WriteBytes(f.dir.File("websites.txt"), "");
  MainWindow& w = f.Open();
  w.findServersPage.webAddressField.setText(QString::fromLatin1("http://list.example/\xe9 x"));
  for (int i = 0; i < 3; ++i)
    PressEnter(w.findServersPage.webAddressField);
  const std::string text = "http://list.example/\xe9 x";
  EXPECT_EQ(w.findServersPage.webAddressList.Lines(), (Lines{text, text, text}));
  EXPECT_EQ(ReadBytes(f.dir.File("websites.txt")), text + "\r\n" + text + "\r\n" + text + "\r\n");
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "");
}

TEST(WebAddresses, RemoveNeedsASelection) {
  WindowFixture f;
  WriteBytes(f.dir.File("websites.txt"), "http://a/\r\nhttp://b/\r\nhttp://c/");
  MainWindow& w = f.Open();
  w.findServersPage.removeWebAddressButton.click();
  EXPECT_EQ(f.ui.messages(), Lines{"Please select a web address to remove."});
  EXPECT_EQ(ReadBytes(f.dir.File("websites.txt")), "http://a/\r\nhttp://b/\r\nhttp://c/");
  w.findServersPage.webAddressList.Select(1);
  w.findServersPage.removeWebAddressButton.click();
  EXPECT_EQ(w.findServersPage.webAddressList.Lines(), (Lines{"http://a/", "http://c/"}));
  EXPECT_EQ(ReadBytes(f.dir.File("websites.txt")), "http://a/\r\nhttp://c/\r\n");
  EXPECT_EQ(f.ui.messages().size(), 1u);
}

TEST(WebAddresses, ASaveAddThatFailsIsSilentAndTheListKeepsItsLines) {
  WindowFixture f;
  MainWindow& w = f.Open();
  std::filesystem::remove(f.dir.File("websites.txt"));
  std::filesystem::create_directory(f.dir.File("websites.txt"));  // cannot be replaced
  w.findServersPage.addWebAddressButton.click();
  EXPECT_EQ(w.findServersPage.webAddressList.Count(), 3);
  EXPECT_TRUE(f.ui.messages().empty());
  EXPECT_TRUE(std::filesystem::is_directory(f.dir.File("websites.txt")));
}

TEST(WebAddresses, VisitOpensTheSelectedAddressOnly) {
  WindowFixture f;
  WriteBytes(f.dir.File("websites.txt"), "http://a.example/list\r\nhttp://b.example/x y;z\r\n");
  MainWindow& w = f.Open();
  w.findServersPage.visitWebAddressButton.click();
  EXPECT_TRUE(f.ui.opened().empty());
  EXPECT_TRUE(f.ui.messages().empty());
  w.findServersPage.webAddressList.Select(1);
  w.findServersPage.visitWebAddressButton.click();
  f.ui.SetOpenSucceeds(false);
  w.findServersPage.visitWebAddressButton.click();  // a failure is silent
  EXPECT_EQ(f.ui.opened(), (Lines{"http://b.example/x y;z", "http://b.example/x y;z"}));
  EXPECT_TRUE(f.ui.messages().empty());
}

}  // namespace
}  // namespace orvandel
