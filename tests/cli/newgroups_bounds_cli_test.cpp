// orvandel-cli newgroups against servers whose replies never end: each such server ends as
// failed by itself, as one that times out does, and the command ends with what came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/groups/discovery_conversation.h"
#include "app/transport/line_connection.h"
#include "tests/cli/cli_process.h"
#include "tests/support/fake_nntp_server.h"
#include "tests/support/temp_dir.h"

namespace orvandel::test_support {
namespace {

// A server that announces NEWGROUPS and sends `help` and `newgroups` as its replies.
NntpScript Replying(FakeReply help, FakeReply newgroups) {
  NntpScript script;
  script.help = std::move(help);
  script.newgroups = std::move(newgroups);
  return script;
}

TEST(NewgroupsCli, RepliesWithoutEndEndTheirServerAsFailed) {
  const FakeReply help = FakeLines({"100 help", "  NEWGROUPS yymmdd hhmmss [GMT]", "."});
  std::string flood_names;
  for (size_t k = 0; k < kMaxNewGroupsListed; ++k)
    flood_names += "alt.flood\n";
  struct Case {
    const char* what;
    NntpScript script;
    int status;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"help lines of a mebibyte for ever: the server never told its date",
       Replying(FakeReply{"100 help\r\n" + std::string(LineConnection::kMaxLineBytes, 'h') + "\r\n",
                          FakeEnd::kRepeat},
                FakeLines({"231 follows", "alt.never", "."})),
       3, "", "orvandel-cli newgroups: no server answered\n"},
      // The listing's first line stands for its status line.
      {"listing lines for ever: the most names the merge takes",
       Replying(help, FakeReply{"alt.flood 1 1 y\r\n", FakeEnd::kRepeat}), 0, flood_names, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeNntpServer server(c.script);
    TempDir dir;
    WriteBytes(dir.File("servers.txt"), "127.0.0.1\r\n");
    const CliRun run =
        RunCli({"newgroups", "--port", std::to_string(server.port()), "-t", "10"}, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(run.out == c.out) << run.out.size() << " bytes of output";
    EXPECT_TRUE(server.WaitAllClosed());
  }
}

}  // namespace
}  // namespace orvandel::test_support
