// The scripted fake NNTP server itself, driven by the program's own line connection.
#include "tests/support/fake_nntp_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/transport/line_connection.h"

namespace orvandel::test_support {
namespace {

using Read = LineConnection::Read;

// Reads every line until the stream ends or a read fails; `last` tells which.
std::vector<std::string> ReadAll(LineConnection& connection, Read* last) {
  // The outcome is stored before it is tested, so `last` is set even when the first read fails.
  // The line read by that last call is not added.
  std::vector<std::string> lines;
  std::string line;
  while ((*last = connection.ReadLine(&line)) == Read::kLine)
    lines.push_back(line);
  return lines;
}

// The script sets the greeting, one group and the listing; the other replies are the server's
// defaults. A group the script lacks gets 411, and "quit" gets 500 and does not end the
// connection.
TEST(FakeNntpServer, AnswersTheScriptedConversation) {
  NntpScript script;
  script.greeting = FakeLine("201 no posting here");
  script.groups["alt.test"] = FakeLine("211 1500 1000 2622 alt.test");
  script.list = FakeListing(2);
  FakeNntpServer server(script);

  LineConnection client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
  client.SetReadTimeout(5000);
  std::string line;
  ASSERT_EQ(client.ReadLine(&line), Read::kLine);
  EXPECT_EQ(line, "201 no posting here");

  // Each command is paired with its full reply, the "." line included. A line left unread would be
  // taken for the start of the next reply.
  const std::vector<std::pair<std::string, std::vector<std::string>>> exchanges = {
      {"group alt.test", {"211 1500 1000 2622 alt.test"}},
      {"GROUP alt.none", {"411 no such group"}},
      {"list", {"215 list follows", "group.0 10 1 y", "group.1 10 1 y", "."}},
      {"help", {"100 help text follows", "  group newsgroup", "  list", "."}},
      {"date", {"111 20261222003000"}},
      {"newgroups 261215 000000", {"231 list of new newsgroups follows", "."}},
      {"quit", {"500 command not recognized"}},
  };
  for (const auto& [command, expected] : exchanges) {
    ASSERT_TRUE(client.SendLine(command));
    // ASSERT stops at the first failed read, since the replies after it would no longer be in step
    // with their commands.
    for (const auto& want : expected) {
      ASSERT_EQ(client.ReadLine(&line), Read::kLine) << command;
      EXPECT_EQ(line, want) << command;
    }
  }
  // The server sees the end of the conversation when the client closes, so the close has to come
  // before the wait. The commands are compared after that, as sent, with their letter case kept.
  client.Close();
  EXPECT_TRUE(server.WaitAllClosed());
  EXPECT_EQ(server.commands(),
            (std::vector<std::string>{"group alt.test", "GROUP alt.none", "list", "help", "date",
                                      "newgroups 261215 000000", "quit"}));
}

struct EndCase {
  const char* name;
  FakeReply greeting;
  std::vector<std::string> lines;  // what the client reads before the last outcome
  Read last;                       // how the reading ends (1 s read time-out)
};

class FakeNntpServerEnds : public ::testing::TestWithParam<EndCase> {};

// The client sends nothing here: the greeting alone decides which lines arrive and whether the
// stream ends or the read fails.
TEST_P(FakeNntpServerEnds, EndsAsScripted) {
  NntpScript script;
  script.greeting = GetParam().greeting;
  FakeNntpServer server(script);
  LineConnection client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
  client.SetReadTimeout(1000);
  Read last;
  EXPECT_EQ(ReadAll(client, &last), GetParam().lines);
  EXPECT_EQ(last, GetParam().last);
}

// An orderly close gives kEnd and turns a half line into a last line; a stall or a reset gives
// kError, and a half line before a stall is dropped. The junk has its length spelled out because
// it holds a zero byte: 9 bytes sent, 7 once the line end is taken off.
INSTANTIATE_TEST_SUITE_P(
    Cases, FakeNntpServerEnds,
    ::testing::Values(
        EndCase{"CloseAtOnce", FakeReply{"", FakeEnd::kClose}, {}, Read::kEnd},
        EndCase{"Silence", FakeSilence(), {}, Read::kError},
        EndCase{
            "LineWithoutEndThenStall", FakeReply{"200 half", FakeEnd::kStall}, {}, Read::kError},
        EndCase{"LineWithoutEndThenClose",
                FakeReply{"200 half", FakeEnd::kClose},
                {"200 half"},
                Read::kEnd},
        EndCase{"Junk",
                FakeReply{std::string("\x01\xff\x00junk\r\n", 9), FakeEnd::kClose},
                {std::string("\x01\xff\x00junk", 7)},
                Read::kEnd},
        EndCase{"EmptyLine", FakeLine("", FakeEnd::kClose), {""}, Read::kEnd},
        EndCase{"ResetAfterLine", FakeLine("200 ok", FakeEnd::kReset), {"200 ok"}, Read::kError}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FakeNntpServer, DelaysEachReply) {
  NntpScript script;
  script.reply_delay_ms = 100;
  FakeNntpServer server(script);
  LineConnection client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
  client.SetReadTimeout(5000);
  const auto start = std::chrono::steady_clock::now();
  std::string line;
  ASSERT_EQ(client.ReadLine(&line), Read::kLine);
  ASSERT_TRUE(client.SendLine("group x"));
  ASSERT_EQ(client.ReadLine(&line), Read::kLine);
  // The greeting is delayed like a reply: 100 ms for it and 100 ms for the answer to "group x"
  // make 200.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST(FakeNntpServer, ConnectionsFollowTheirScriptsInTurn) {
  std::vector<NntpScript> scripts(2);
  scripts[0].greeting = FakeLine("200 first", FakeEnd::kClose);
  scripts[1].greeting = FakeLine("502 second", FakeEnd::kClose);
  FakeNntpServer server(scripts);
  // Two scripts serve three connections, so the third starts again with the first script. Each
  // client is gone before the next connects, which keeps the order fixed.
  for (const char* want : {"200 first", "502 second", "200 first"}) {
    LineConnection client;
    ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
    client.SetReadTimeout(5000);
    std::string line;
    ASSERT_EQ(client.ReadLine(&line), Read::kLine);
    EXPECT_EQ(line, want);
  }
  EXPECT_EQ(server.connections(), 3);
}

TEST(FakeNntpServer, EndsStalledConnectionsWhenDestroyed) {
  NntpScript script;
  script.greeting = FakeSilence();
  // Held by pointer so that the server can be destroyed in mid-test while the client stays
  // connected.
  auto server = std::make_unique<FakeNntpServer>(script);
  LineConnection client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server->port()));
  // Connect can return before the server has accepted the connection, because the system completes
  // the handshake by itself. Without this wait the server might be destroyed with no stalled
  // connection to end.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (server->open_connections() == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(server->open_connections(), 1);
  server.reset();  // returns although the client never closes
  client.SetReadTimeout(1000);
  std::string line;
  // kEnd shows that the server closed the connection in order; a time-out or a reset would give
  // kError.
  EXPECT_EQ(client.ReadLine(&line), Read::kEnd);
}

}  // namespace
}  // namespace orvandel::test_support
