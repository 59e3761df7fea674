// orvandel-cli newgroups against scripted fake servers on 127.0.0.1, merging into a master list
// in a temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "tests/cli/cli_in_process.h"
#include "tests/cli/cli_process.h"
#include "tests/support/fake_nntp_server.h"
#include "tests/support/silent_address.h"
#include "tests/support/temp_dir.h"

namespace orvandel::test_support {
namespace {

// A server whose help announces NEWGROUPS with a six-digit date and that lists `names`.
NntpScript Listing(const std::vector<std::string>& names) {
  NntpScript script;
  script.help = FakeLines({"100 help text follows", "  NEWGROUPS yymmdd hhmmss [GMT]", "."});
  std::vector<std::string> lines{"231 list of new newsgroups follows"};
  for (const auto& name : names)
    lines.push_back(name + " 10 1 y");
  lines.push_back(".");
  script.newgroups = FakeLines(lines);
  return script;
}

std::vector<std::string> Args(const FakeNntpServer& server, std::vector<std::string> args) {
  args.insert(args.begin(), {"newgroups", "--port", std::to_string(server.port())});
  return args;
}

// Also where the system refuses every thread: then the servers are asked on the main thread, one
// at a time in list order, with the same outcome.
TEST(NewgroupsCli, ListsTheNewGroupsAndMergesThemAsTheDialogsOkDoes) {
  for (const bool threads_refused : {false, true}) {
    SCOPED_TRACE(threads_refused ? "threads refused" : "as a process");
    FakeNntpServer server({Listing({"alt.d", "alt.b"}), Listing({"alt.b", "alt.0"})});
    TempDir dir;
    WriteBytes(dir.File("servers.txt"), "127.0.0.1\r\n127.0.0.01\r\n");
    WriteBytes(dir.File("groups.txt"), "alt.a\r\nalt.c\r\n");
    const std::vector<std::string> args =
        Args(server, {"-c", threads_refused ? "2" : "1", "--days", "10", "--merge", "groups.txt"});
    const CliRun run = threads_refused
                           ? RunCliRefusingThreads(cli::RunNewgroupsCommand, args, dir.path())
                           : RunCli(args, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "alt.d\nalt.b\nalt.b\nalt.0\n");
    // Ten days before the server's date 2026-12-22, in the announced width.
    const auto commands = server.commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "newgroups 261212 010101"), 2);
    // Merged in character order, the repeat written once.
    EXPECT_EQ(ReadBytes(dir.File("groups.txt")), "alt.0\r\nalt.a\r\nalt.b\r\nalt.c\r\nalt.d\r\n");
  }
}

// The most days --days takes still asks: 100000 days before the server's date 2026-12-22 is
// 1753-03-08.
TEST(NewgroupsCli, TheMostDaysBackStillAskEveryServer) {
  FakeNntpServer server(Listing({"alt.old"}));
  TempDir dir;
  WriteBytes(dir.File("servers.txt"), "127.0.0.1\r\n");
  const CliRun run = RunCli(Args(server, {"--days", "100000"}), dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "alt.old\n");
  EXPECT_EQ(server.commands(),
            (std::vector<std::string>{"help", "date", "newgroups 530308 010101"}));
}

TEST(NewgroupsCli, AMasterListThatCannotBeReadIsLeftAsItIs) {
  FakeNntpServer server(Listing({"alt.new"}));
  TempDir dir;
  WriteBytes(dir.File("servers.txt"), "127.0.0.1\r\n");
  // A line beyond the limit: the list is never rewritten from a part of it.
  const std::string master = "alt.a\r\n" + std::string(size_t{1} << 21, 'x') + "\r\n";
  WriteBytes(dir.File("groups.txt"), master);
  const CliRun run = RunCli(Args(server, {"--merge", "groups.txt"}), dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "alt.new\n");
  EXPECT_EQ(run.err, "orvandel-cli newgroups: cannot read groups.txt; it is left as it is\n");
  EXPECT_EQ(ReadBytes(dir.File("groups.txt")), master);
}

TEST(NewgroupsCli, NothingFoundLeavesTheMasterListAndNoAnswerIsStatusThree) {
  NntpScript refused;
  refused.greeting = FakeLine("502 no");
  FakeNntpServer server(refused);
  TempDir dir;
  WriteBytes(dir.File("servers.txt"), "127.0.0.1\r\nno such:entry\r\n");
  const CliRun run = RunCli(Args(server, {"--merge", "groups.txt"}), dir.path());
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "orvandel-cli newgroups: no server answered\n");
  EXPECT_FALSE(Exists(dir.File("groups.txt")));
  // A missing master list with names found is made, in collation order.
  FakeNntpServer listing(Listing({"alt.C", "alt.c", "alt.b_x", "alt.b.x"}));
  const CliRun made = RunCli(Args(listing, {"--merge", "new.txt"}), dir.path());
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(ReadBytes(dir.File("new.txt")), "alt.b_x\r\nalt.b.x\r\nalt.c\r\nalt.C\r\n");
}

TEST(NewgroupsCli, CtrlCStopsWaitingServersAndMergesWhatCame) {
  NntpScript stalls = Listing({});
  stalls.newgroups = FakeReply{"231 follows\r\nalt.first 1 1 y\r\n", FakeEnd::kStall};
  NntpScript silent;
  silent.greeting = FakeSilence();
  FakeNntpServer server({stalls, silent});
  TempDir dir;
  WriteBytes(dir.File("servers.txt"), "127.0.0.1\r\n127.0.0.01\r\n");
  CliSetup setup;
  setup.folder = dir.path();
  setup.terminal_stderr = true;  // for the bar's last figures
  CliProcess cli(Args(server, {"-c", "2", "-t", "0", "--merge", "groups.txt"}), setup);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (server.connections() < 2 || server.commands().empty() ||
         server.commands().back().rfind("newgroups", 0) != 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), until);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  cli.Interrupt();
  const CliRun run = cli.Finish(10000);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "alt.first\n");
  EXPECT_EQ(ReadBytes(dir.File("groups.txt")), "alt.first\r\n");
  // The server cut off before it told its date is neither answered nor failed.
  const std::string last_bar = run.err.substr(run.err.rfind('\r', run.err.size() - 3) + 1);
  EXPECT_NE(last_bar.find("]  1/2 servers  1 answered  0 failed  "), std::string::npos) << run.err;
}

// The time-out bounds the connection attempt: servers whose address never answers are passed
// over once it has passed, and hold no connection of -c meanwhile.
TEST(NewgroupsCli, SilentAddressesArePassedOverAtTheTimeOut) {
  SilentAddress silent;
  ASSERT_TRUE(silent.Silent());
  FakeNntpServer server(Listing({"alt.new"}));
  TempDir dir;
  const std::string entry = "127.0.0.1:" + std::to_string(silent.port()) + "\r\n";
  WriteBytes(dir.File("servers.txt"), entry + entry + entry + "127.0.0.1\r\n");
  const auto start = std::chrono::steady_clock::now();
  const CliRun run = RunCli(Args(server, {"-c", "1", "-t", "1"}), dir.path());
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "alt.new\n");
  EXPECT_GE(took, std::chrono::milliseconds(950));
  EXPECT_LT(took, std::chrono::milliseconds(3500));
}

}  // namespace
}  // namespace orvandel::test_support
