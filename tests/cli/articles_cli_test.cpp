// orvandel-cli articles against scripted fake NNTP servers on 127.0.0.1: the names of the Path
// headers written and appended to a server list in a temporary folder, groups on one
// connection, a login wanted, Ctrl-C mid-way, and mistakes on the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/commands.h"
#include "tests/cli/cli_in_process.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/usage_mistakes.h"
#include "tests/servers/support/paths_server.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_nntp_server.h"
#include "tests/support/temp_dir.h"

namespace orvandel::test_support {
namespace {

using Lines = std::vector<std::string>;

// alt.test (three articles) and alt.two (one), answered by HDR about the group selected.
NntpScript TwoGroups() {
  return PathsServer(
      {{"alt.test",
        {"211 3 1 3 alt.test",
         {"1 root.example!one.example!not-for-mail",
          "2 root.example!Kept.Example!192.168.1.1!not-for-mail",
          "3 root.example!two.example!.POSTED!x"}}},
       {"alt.two", {"211 1 7 7 alt.two", {"7 root.example!three.example!one.example!x"}}}});
}

// Also where the system refuses the thread the Paths are read on: then they are read on the main
// thread instead, whole, with the same outcome.
TEST(ArticlesCli, AppendsTheNewNamesAsAddToListDoes) {
  for (const bool threads_refused : {false, true}) {
    SCOPED_TRACE(threads_refused ? "threads refused" : "as a process");
    FakeNntpServer server(TwoGroups());
    TempDir dir;
    // The entry has a port and lower case, while the Path says "Kept.Example" without one. They
    // must still count as the same server, or kept.example would be appended again.
    WriteBytes(dir.File("servers.txt"), "kept.example:119\r\nother\r\n");
    const std::string root = "127.0.0.1:" + std::to_string(server.port());
    // Both ways of giving several groups are used at once, a comma list and a repeated --group,
    // and alt.none is the one the server lacks.
    const std::vector<std::string> args = {
        "articles", "--server", root, "--group", "alt.test,alt.none", "--group",
        "alt.two",  "-n",       "2",  "--into",  "servers.txt"};
    const CliRun run = threads_refused
                           ? RunCliRefusingThreads(cli::RunArticlesCommand, args, dir.path())
                           : RunCli(args, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // No status line where standard error is no terminal; the group not carried is named.
    EXPECT_EQ(run.err, "orvandel-cli articles: " + root + ": no such group: alt.none\n");
    // The order shows where each name came from: two.example and three.example from articles 2 and
    // 3 of alt.test, then one.example from article 7 of alt.two. Had the unasked line of article 1
    // been used, one.example would stand first, as it does in the next test.
    EXPECT_EQ(run.out, "two.example\nthree.example\none.example\n");
    EXPECT_EQ(ReadBytes(dir.File("servers.txt")),
              "kept.example:119\r\nother\r\ntwo.example\r\nthree.example\r\none.example\r\n");
    // The command log is compared after the connection has ended, so that the closing QUIT is in
    // it.
    server.WaitAllClosed();
    // With -n 2 the newest two of articles 1 to 3 are 3 - 2 + 1 = 2 up to 3. The group alt.two
    // holds one article, so its range stays 7-7 and does not begin at 6. The refused group gets no
    // HDR and does not stop the one after it.
    EXPECT_EQ(server.commands(), (Lines{"GROUP alt.test", "HDR Path 2-3", "GROUP alt.none",
                                        "GROUP alt.two", "HDR Path 7-7", "QUIT"}));
    EXPECT_EQ(server.connections(), 1);
  }
}

TEST(ArticlesCli, WithoutIntoItWritesTheNamesButTheRootsAndTouchesNoFile) {
  FakeNntpServer server(TwoGroups());
  TempDir dir;
  const CliRun run = RunCli(
      {"articles", "--server", "127.0.0.1:" + std::to_string(server.port()), "--group", "alt.test"},
      dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  // With no list to compare against, kept.example is written too, in lower case. Without -n
  // article 1 is read as well, which puts one.example first.
  EXPECT_EQ(run.out, "one.example\nkept.example\ntwo.example\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(ArticlesCli, AServerThatCannotBeReadIsStatusThreeAndSaysWhy) {
  NntpScript login;
  login.greeting = FakeLine("480 authentication required");
  FakeNntpServer wants_login(login);
  uint16_t gone_port = 0;
  {
    // The server lives for this block alone. Its port number outlives it, giving an address where
    // a connection is refused instead of one that might be in use.
    FakeNntpServer gone;
    gone_port = gone.port();
  }
  struct Case {
    uint16_t port;
    std::string message;
  } cases[] = {
      {wants_login.port(),
       ": The server wants a login (480 authentication required): 0 articles read, 0 servers\n"},
      {gone_port, ": No connection: 0 articles read, 0 servers\n"},
  };
  TempDir dir;
  WriteBytes(dir.File("servers.txt"), "kept\r\n");
  for (const Case& c : cases) {
    const std::string root = "127.0.0.1:" + std::to_string(c.port);
    const CliRun run = RunCli(
        {"articles", "--server", root, "--group", "alt.test", "--into", "servers.txt"}, dir.path());
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "orvandel-cli articles: " + root + c.message);
    EXPECT_EQ(run.out, "");
    // The list is compared byte for byte, since a failed run must not even rewrite it.
    EXPECT_EQ(ReadBytes(dir.File("servers.txt")), "kept\r\n");
  }
  EXPECT_EQ(wants_login.connections(), 1);  // not retried
}

TEST(ArticlesCli, CtrlCEndsTheConnectionAndWritesWhatWasFound) {
  FakeNntpServer server(SilentAtHdr());
  TempDir dir;
  CliSetup setup;
  setup.folder = dir.path();
  CliProcess cli({"articles", "--server", "127.0.0.1:" + std::to_string(server.port()), "--group",
                  "alt.test", "--into", "servers.txt"},
                 setup);
  ASSERT_TRUE(Eventually([&] { return server.commands().size() == 2; }));
  // The listing's line comes with its first line; the reader has it long before this.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  cli.Interrupt();
  const CliRun run = cli.Finish(5000);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "one.example\n");
  EXPECT_EQ(ReadBytes(dir.File("servers.txt")), "one.example\r\n");
  server.WaitAllClosed();
}

// A server whose Paths name more servers than the collector keeps: the names kept are written
// and one line says that there were more, also where standard error is no terminal.
TEST(ArticlesCli, NamesBeyondTheLimitAreLeftOutWithAWord) {
  constexpr int kArticles = 101;
  constexpr int kNamesPerPath = 1000;  // 101,000 names in all, over the 100,000 kept
  NntpScript script;
  script.groups["alt.test"] = FakeLine("211 101 1 101 alt.test");
  script.custom = [](const std::string& command) -> std::optional<FakeReply> {
    if (command.rfind("HDR Path ", 0) != 0)
      return std::nullopt;
    std::vector<std::string> lines{"225 Headers follow"};
    for (int article = 1; article <= kArticles; ++article) {
      std::string path = std::to_string(article) + " root.example";
      for (int k = 0; k < kNamesPerPath; ++k)
        path += "!h" + std::to_string(article * kNamesPerPath + k) + ".example";
      lines.push_back(path + "!not-for-mail");
    }
    lines.push_back(".");
    return FakeLines(lines);
  };
  FakeNntpServer server(script);
  TempDir dir;
  const std::string root = "127.0.0.1:" + std::to_string(server.port());
  const CliRun run =
      RunCli({"articles", "--server", root, "--group", "alt.test", "-n", std::to_string(kArticles)},
             dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  // The names kept but the server's own, which heads every Path.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 99999);
  EXPECT_EQ(run.out.substr(0, 16), "h1000.example\nh1");
  EXPECT_EQ(run.err, "orvandel-cli articles: " + root +
                         ": kept only the first 100000 server names found; the Paths held more\n");
}

TEST(ArticlesCli, MistakesAreStatusTwoWithAMessageNamingThem) {
  // The " , " row holds nothing but a separator and blanks, which must count as no group at all
  // and give the same message as a missing --group.
  const UsageMistake cases[] = {
      {{"articles", "--group", "alt.test"}, "orvandel-cli articles: needs --server ENTRY"},
      {{"articles", "--server", "127.0.0.1"}, "orvandel-cli articles: needs --group G"},
      {{"articles", "--server", "127.0.0.1", "--group", " , "},
       "orvandel-cli articles: needs --group G"},
      {{"articles", "--server", "[::1", "--group", "alt.test"},
       "orvandel-cli articles: --server: '[::1' is no server entry"},
      {{"articles", "--server", "127.0.0.1", "--group", "alt.test", "-n", "0"},
       "orvandel-cli articles: option '-n' takes a whole number from 1 to 1000000000, not '0'"},
      {{"articles", "--server", "127.0.0.1", "--group", "alt.test", "alt.two"},
       "orvandel-cli articles: takes no operand, not 'alt.two'"},
      {{"articles", "--server"}, "orvandel-cli articles: option '--server' needs a value"},
  };
  TempDir dir;
  ExpectUsageMistakes(cases, dir.path());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  const CliRun help = RunCli({"articles", "--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  // The 58 characters are exactly the length of the expected text, so the two numbers change
  // together. What follows in the help is not compared.
  EXPECT_EQ(help.out.substr(0, 58), "Usage: orvandel-cli articles --server ENTRY --group G [-n ");
  EXPECT_NE(
      RunCli({"--help"}).out.find("  articles  --server ENTRY --group G [-n N] [--into FILE]\n"),
      std::string::npos);
}

}  // namespace
}  // namespace orvandel::test_support
