// Reading Path headers from the real INN server: its Path group's 500 articles, fed with Paths
// that name the 40 servers of tests/inn/path-servers.txt among repeats, markers, bare words and
// private addresses (path-noise.txt), over plain NNTP and inside TLS.
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/io/server_entry.h"
#include "app/servers/article_paths.h"
#include "app/servers/path_servers.h"
#include "app/transport/line_connection.h"
#include "tests/inn/fed_servers.h"
#include "tests/inn/inn_server.h"
#include "tests/support/loopback_server.h"

namespace orvandel::test_support {
namespace {

using Names = std::vector<std::string>;

struct Harvest {
  ArticlePathsResult result;
  Names names;
  std::optional<std::string> head;
  int32_t paths = 0;
};

Harvest HarvestFrom(const std::string& entry, const std::string& group, int64_t articles) {
  Harvest harvest;
  const std::optional<ServerEntry> server = ParseServerEntry(entry);
  if (!server) {
    ADD_FAILURE() << entry << " is not an entry";
    return harvest;
  }
  LineConnection connection;
  PathServerCollector collector;
  ArticlePathsRequest request{server->host, server->port, server->tls, {group}, articles, 10000};
  harvest.result = ReadArticlePaths(
      connection, request, collector, [] { return false; }, nullptr);
  for (const PathServer& found : collector.servers())
    harvest.names.push_back(found.name);
  harvest.head = collector.common_head();
  harvest.paths = collector.paths();
  return harvest;
}

class InnArticlePaths : public ::testing::Test {
 protected:
  void SetUp() override { ORVANDEL_REQUIRE_INN(server); }

  InnServer server = ReadInnServer();
};

TEST_F(InnArticlePaths, TheNewest500NameExactlyTheFortyServersFed) {
  const Names fed = FedServers();
  ASSERT_EQ(fed.size(), 40u);
  const std::string plain = std::to_string(server.plain_port());
  const std::string tls = std::to_string(server.tls_port());
  for (const std::string& entry :
       {"127.0.0.1:" + plain, "[::1]:" + plain, "nntps://127.0.0.1:" + tls}) {
    SCOPED_TRACE(entry);
    const Harvest harvest = HarvestFrom(entry, inn::kPathGroup, 500);
    EXPECT_EQ(harvest.result.outcome, ArticlePathsOutcome::kRead);
    EXPECT_EQ(harvest.result.method, PathMethod::kHdr);
    EXPECT_EQ(harvest.result.wanted, inn::kPathGroupArticles);
    EXPECT_EQ(harvest.result.read, inn::kPathGroupArticles);
    EXPECT_EQ(harvest.paths, inn::kPathGroupArticles);
    EXPECT_EQ(Sorted(harvest.names), Sorted(fed));
    // INN puts its own name in front of every Path: that is the root's identity.
    EXPECT_EQ(harvest.head, server.pathhost);
    EXPECT_EQ(harvest.names.front(), server.pathhost);

    const KnownServers known(entry, harvest.head, {"News.Example.COM", "feeder.example.com:119"});
    EXPECT_EQ(known.MarkOf(server.pathhost), ServerMark::kRoot);
    EXPECT_EQ(known.MarkOf("news.example.com"), ServerMark::kListed);
    EXPECT_EQ(known.MarkOf("feeder.example.com"), ServerMark::kListed);
    EXPECT_EQ(known.MarkOf("reader.example.com"), ServerMark::kNew);
  }
}

// INN without HDR and XHDR: a relay on loopback that answers both with 500 and passes every
// other command, and INN's reply, through. So the HEAD of each article comes from INN itself.
class WithoutHeaderCommands {
 public:
  explicit WithoutHeaderCommands(uint16_t inn_port)
      : inn_port_(inn_port), relay_([this](Peer& client) { Relay(client); }) {}

  uint16_t port() const { return relay_.port(); }

 private:
  // Passes the commands that arrived together on to INN together, as the client pipelined
  // them (one by one, each would wait for a delayed acknowledgement), and their replies back in
  // order.
  void Relay(Peer& client) {
    LineConnection inn;
    if (!inn.Connect("127.0.0.1", inn_port_))
      return;
    inn.SetReadTimeout(10000);
    std::string line;
    if (inn.ReadLine(&line) != LineConnection::Read::kLine)
      return;
    client.Send(line + "\r\n");
    while (true) {
      std::vector<std::string> commands;
      do {
        std::string command = client.ReadLine(10000);
        if (command.empty())
          return;
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
          command.pop_back();
        commands.push_back(command);
      } while (Pending(client));
      std::string forwarded;
      for (const std::string& command : commands) {
        if (!Lacked(command))
          forwarded += (forwarded.empty() ? "" : "\r\n") + command;
      }
      if (!forwarded.empty() && !inn.SendLine(forwarded))
        return;
      std::string replies;
      for (const std::string& command : commands) {
        if (Lacked(command)) {
          replies += "500 What?\r\n";
          continue;
        }
        if (inn.ReadLine(&line) != LineConnection::Read::kLine)
          return;
        replies += line + "\r\n";
        if (command.rfind("HEAD ", 0) != 0 || line.rfind("221", 0) != 0)
          continue;
        do {  // the header lines, up to the end line
          if (inn.ReadLine(&line) != LineConnection::Read::kLine)
            return;
          replies += line + "\r\n";
        } while (line != ".");
      }
      client.Send(replies);
    }
  }

  static bool Lacked(const std::string& command) {
    return command.rfind("HDR ", 0) == 0 || command.rfind("XHDR ", 0) == 0;
  }

  // Whether more of the client's bytes wait to be read.
  static bool Pending(Peer& client) {
    pollfd p{client.fd(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

  const uint16_t inn_port_;  // where INN listens
  LoopbackServer relay_;     // last: its connections use inn_port_
};

TEST_F(InnArticlePaths, HeadOfEachArticleWhereTheHeaderCommandsAreLacking) {
  WithoutHeaderCommands relay(server.plain_port());
  const Harvest harvest =
      HarvestFrom("127.0.0.1:" + std::to_string(relay.port()), inn::kPathGroup, 500);
  EXPECT_EQ(harvest.result.outcome, ArticlePathsOutcome::kRead);
  EXPECT_EQ(harvest.result.method, PathMethod::kHead);
  EXPECT_EQ(harvest.result.read, inn::kPathGroupArticles);
  EXPECT_EQ(Sorted(harvest.names), Sorted(FedServers()));
  EXPECT_EQ(harvest.head, server.pathhost);
}

TEST_F(InnArticlePaths, TheNewestArticlesOnly) {
  const Harvest harvest =
      HarvestFrom("127.0.0.1:" + std::to_string(server.plain_port()), inn::kPathGroup, 10);
  EXPECT_EQ(harvest.result.outcome, ArticlePathsOutcome::kRead);
  EXPECT_EQ(harvest.result.wanted, 10);
  EXPECT_EQ(harvest.result.read, 10);
  // The relays tests/inn/inn-server's path_of puts in articles 491 to 500.
  Names newest = {"binaries.news.example.com",
                  "feed2.example.net",
                  "feeder.provider.test",
                  "hub.news.example",
                  "n.example",
                  "news.a1.example",
                  "news.archive.example.org",
                  "news.city.example",
                  "news.country.example",
                  "news.free.example",
                  "news.isp.example",
                  "news.last.example",
                  "news.mirror.example.net",
                  "news.old-site.example",
                  "news.open.example",
                  "nntp1.relay.example",
                  "nntp2.relay.example",
                  "text.news.example.com",
                  server.pathhost};
  EXPECT_EQ(Sorted(harvest.names), Sorted(newest));
}

TEST_F(InnArticlePaths, AGappedGroupReadsTheArticlesThatAreThere) {
  const Harvest harvest =
      HarvestFrom("127.0.0.1:" + std::to_string(server.plain_port()), inn::kGappedGroup, 500);
  EXPECT_EQ(harvest.result.outcome, ArticlePathsOutcome::kRead);
  EXPECT_EQ(harvest.result.wanted, inn::kGappedGroupHigh - inn::kGappedGroupLow + 1);
  EXPECT_EQ(harvest.result.read, inn::kGappedGroupCount);
  EXPECT_EQ(harvest.names, (Names{server.pathhost, "news.example.org"}));
}

TEST_F(InnArticlePaths, EmptyAndMissingGroups) {
  const std::string entry = "127.0.0.1:" + std::to_string(server.plain_port());
  const Harvest empty = HarvestFrom(entry, inn::kEmptyGroup, 500);
  EXPECT_EQ(empty.result.outcome, ArticlePathsOutcome::kRead);
  EXPECT_EQ(empty.result.wanted, 0);
  EXPECT_TRUE(empty.names.empty());
  const Harvest missing = HarvestFrom(entry, inn::kMissingGroup, 500);
  EXPECT_EQ(missing.result.outcome, ArticlePathsOutcome::kNoSuchGroup);
  EXPECT_EQ(missing.result.reply.substr(0, 3), "411");
}

}  // namespace
}  // namespace orvandel::test_support
