// Find Servers in Articles against the real INN server, through the real window: its Path
// group's 500 articles name the 40 servers of tests/inn/path-servers.txt among repeats, markers,
// bare words and private addresses; the dialog lists exactly those, INN's own name marked as the
// root, and "Add to list" then "Save list" put the new ones into servers.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/inn/fed_servers.h"
#include "tests/inn/inn_server.h"
#include "tests/servers/article_finder_support.h"

namespace orvandel::test_support {
namespace {

using Lines = std::vector<std::string>;

class InnArticleFinderDialog : public ::testing::Test {
 protected:
  void SetUp() override { ORVANDEL_REQUIRE_INN(inn_server); }

  InnServer inn_server = ReadInnServer();
  std::unique_ptr<WindowFixture> fixture;
};

TEST_F(InnArticleFinderDialog, ListsExactlyTheFortyServersAndAddsTheNewOnesToServersTxt) {
  const Lines fed = FedServers();
  ASSERT_EQ(fed.size(), 40u);
  ASSERT_NE(std::find(fed.begin(), fed.end(), "news.example.com"), fed.end());
  const std::string root = "127.0.0.1:" + std::to_string(inn_server.plain_port());
  fixture = std::make_unique<WindowFixture>(inn_server.plain_port());
  // The list holds the root and one of the forty already, in forms of their own.
  WriteBytes(fixture->dir.File("servers.txt"), root + "\r\nNews.Example.COM:119\r\n");
  MainWindow& w = fixture->Open();

  Lines expected_lines;
  Lines fresh;
  for (const std::string& name : fed) {
    if (name == inn_server.pathhost) {
      expected_lines.push_back(name + " (root server)");
    } else if (name == "news.example.com") {
      expected_lines.push_back(name + " (in the list)");
    } else {
      expected_lines.push_back(name);
      fresh.push_back(name);
    }
  }
  Lines found;
  InArticleFinderDialog(w, [&](ArticleFinderDialog& dialog) {
    dialog.groupsField.setText(inn::kPathGroup);
    FindInArticlesAndWait(dialog, root, 30000);
    EXPECT_EQ(dialog.statusLabel.Text(), "Done: 500 articles read, 40 servers");
    EXPECT_EQ(Sorted(dialog.namesList.Lines()), Sorted(expected_lines));
    EXPECT_EQ(dialog.namesList.LineAt(0), inn_server.pathhost + " (root server)");
    EXPECT_EQ(w.findServersPage.serverList.Count(), 2);  // nothing added without "Add to list"

    dialog.addToListButton.click();
    EXPECT_EQ(dialog.statusLabel.Text(), "Added 38 servers to the list");
    found = dialog.namesList.Lines();
  });
  const Lines entries = w.findServersPage.serverList.Entries();
  ASSERT_EQ(entries.size(), 40u);
  EXPECT_EQ(entries[0], root);
  EXPECT_EQ(entries[1], "News.Example.COM:119");
  EXPECT_EQ(Sorted(Lines(entries.begin() + 2, entries.end())), Sorted(fresh));

  fixture->ui.AnswerNextDialog(fixture->dir.File("servers.txt"));
  w.findServersPage.saveServersButton.click();
  std::string saved;
  for (const std::string& entry : entries)
    saved += entry + "\r\n";
  EXPECT_EQ(ReadBytes(fixture->dir.File("servers.txt")), saved);
}

}  // namespace
}  // namespace orvandel::test_support
