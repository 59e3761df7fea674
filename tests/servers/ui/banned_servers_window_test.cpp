// Banned servers and the Find Servers page in the real window: the web-page finder, "Add" and
// the Find Servers in Articles dialog's "Add to list" keep every server the history's banned
// list names out of the server list, in any form, and say which; everything else they show is
// as without bans, and a history that cannot be used bans nothing.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/servers/article_finder_support.h"
#include "tests/servers/support/add_server.h"
#include "tests/servers/support/http_server.h"
#include "tests/servers/support/paths_server.h"
#include "tests/support/fake_nntp_server.h"
#include "tests/support/gui_test.h"
#include "tests/support/history_file.h"

namespace orvandel::test_support {
namespace {

using Lines = std::vector<std::string>;

// Expected when a server that is already in the list is added again, to tell that refusal from the
// one for a banned server.
constexpr const char* kBlimey = "Blimey! You've got this one already, mate!";

HttpRoute Page(std::string body) {
  HttpRoute route;
  route.body = std::move(body);
  return route;
}

std::string Link(const std::string& host) {
  return "<li><a href=\"news://" + host + "\">" + host + "</a></li>\r\n";
}

// The banned host stands on the page three times in two spellings. Both are kept out, and the
// message names each spelling once, in the order of the page.
TEST(BannedServers, TheWebPageFinderKeepsThemOutAndSaysWhich) {
  HttpServer http;
  http.Route("/servers.html", Page(Link("news.one.example") + Link("banned.example") +
                                   "news://BANNED.example:119/ \"x\"\n" + Link("news.two.example") +
                                   Link("banned.example")));
  WindowFixture f;
  // The ban and both list files are written before f.Open(), so the window finds them when it
  // starts.
  BanInHistory(f.dir.File("history.sqlite"), {"banned.example"});
  WriteBytes(f.dir.File("websites.txt"), http.Url("/servers.html") + "\r\n");
  WriteBytes(f.dir.File("servers.txt"), "old.example\r\n");
  MainWindow& w = f.Open();
  w.findServersPage.webAddressList.Select(0);
  w.findServersPage.searchPageButton.click();
  const auto finder = w.findServersPage.NewestFinder();
  ASSERT_NE(finder, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return finder->Finished(); }, 10000));
  const Lines expected = {"old.example", "news.one.example", "news.two.example"};
  EXPECT_EQ(w.findServersPage.serverList.Entries(), expected);
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), expected);
  // The count is that of the whole list, old.example included, not of the two servers just found.
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 3 servers");
  // The message is waited for separately, as the finder may be finished before it is shown.
  EXPECT_TRUE(WaitUntil([&] { return !f.ui.messages().empty(); }, 10000));
  EXPECT_EQ(f.ui.messages(), Lines{"Not added, banned: banned.example, BANNED.example:119"});
  EXPECT_EQ(ReadBytes(f.dir.File("servers.txt")), "old.example\r\n");
}

TEST(BannedServers, AddRefusesABannedServerInAnyFormAndAddsTheOthers) {
  WindowFixture f;
  // The ban is written as a TLS address with capitals and a port, the server added below as a bare
  // lower-case host. It is refused all the same, so scheme, case and port do not matter.
  BanInHistory(f.dir.File("history.sqlite"), {"nntps://Banned.Example:563/"});
  WriteBytes(f.dir.File("servers.txt"), "old.example\r\n");
  MainWindow& w = f.Open();
  AddServer(w, "banned.example");
  // Each addition is waited for before the next one starts, which fixes the order of the messages
  // compared below.
  EXPECT_TRUE(WaitUntil([&] { return f.ui.messages().size() == 1; }, 10000));
  AddServer(w, "fresh.example");
  EXPECT_TRUE(WaitUntil([&] { return w.findServersPage.serverList.Count() == 2; }, 10000));
  // Adding the same server twice gives the message for a known server, which shows that a ban and
  // a duplicate are told apart.
  AddServer(w, "fresh.example");
  EXPECT_TRUE(WaitUntil([&] { return f.ui.messages().size() == 2; }, 10000));
  EXPECT_EQ(f.ui.messages(), (Lines{"Not added, banned: banned.example", kBlimey}));
  EXPECT_EQ(w.findServersPage.serverList.Entries(), (Lines{"old.example", "fresh.example"}));
  EXPECT_EQ(ReadBytes(f.dir.File("servers.txt")), "old.example\r\n");
}

// Without a usable history nothing is banned: "Add" adds, and the file is left as it is.
TEST(BannedServers, AHistoryThatCannotBeUsedBansNothing) {
  WindowFixture f;
  // 5015 bytes that do not begin with the header of an SQLite file, so the history cannot be
  // opened as a database.
  const std::string junk = "not a database\n" + std::string(5000, 'x');
  WriteBytes(f.dir.File("history.sqlite"), junk);
  MainWindow& w = f.Open();
  AddServer(w, "banned.example");
  EXPECT_TRUE(WaitUntil([&] { return w.findServersPage.serverList.Count() == 1; }, 10000));
  EXPECT_TRUE(f.ui.messages().empty());
  // Compared with == inside EXPECT_TRUE, so a failure does not print the whole content.
  EXPECT_TRUE(ReadBytes(f.dir.File("history.sqlite")) == junk);
}

// Paths naming root.example, one.example and two.example.
NntpScript TwoNamesInPaths() {
  return PathsServer(
      {{"alt.test",
        {"211 2 1 2 alt.test",
         {"1 root.example!one.example!not-for-mail", "2 root.example!Two.Example!not-for-mail"}}}});
}

TEST(BannedServers, AddToListInTheArticleFinderKeepsThemOut) {
  // Declared before the window, so it is destroyed after it and outlives the window's connection.
  FakeNntpServer server({TwoNamesInPaths()});
  WindowFixture f(server.port());
  BanInHistory(f.dir.File("history.sqlite"), {"two.example:119"});
  MainWindow& w = f.Open();
  InArticleFinderDialog(w, [&](ArticleFinderDialog& dialog) {
    FindInArticlesAndWait(dialog, "127.0.0.1:" + std::to_string(server.port()));
    // The ban does not touch what the dialog shows: two.example is listed without a mark and is
    // held back only by "Add to list".
    EXPECT_EQ(dialog.namesList.Lines(),
              (Lines{"root.example (root server)", "one.example", "two.example"}));
    dialog.addToListButton.click();
    // Three names are listed; the root is not added and two.example:119 is banned, which leaves
    // one.
    EXPECT_EQ(dialog.statusLabel.Text(), "Added 1 servers to the list");
    EXPECT_TRUE(WaitUntil([&] { return !f.ui.messages().empty(); }, 10000));
  });
  EXPECT_EQ(w.findServersPage.serverList.Entries(), Lines{"one.example"});
  EXPECT_EQ(f.ui.messages(), Lines{"Not added, banned: two.example"});
}

}  // namespace
}  // namespace orvandel::test_support
