// orvandel-cli scan as a process against scripted fake servers on 127.0.0.1, with real files in
// a temporary folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/commands.h"
#include "tests/cli/cli_in_process.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_scripts.h"
#include "tests/support/fake_nntp_server.h"
#include "tests/support/golden_report.h"
#include "tests/support/silent_address.h"
#include "tests/support/temp_dir.h"

namespace orvandel::test_support {
namespace {

struct ScanFolder {
  explicit ScanFolder(const std::vector<std::string>& servers,
                      const std::vector<std::string>& groups = {"alt.test"}) {
    WriteBytes(dir.File("servers.txt"), Lines(servers));
    WriteBytes(dir.File("test.txt"), Lines(groups));
  }
  TempDir dir;
};

std::vector<std::string> PortArgs(const FakeNntpServer& server, std::vector<std::string> args) {
  args.insert(args.begin(), {"scan", "--port", std::to_string(server.port())});
  return args;
}

// Four servers of every kind, one connection, so the fake's k-th connection is the k-th entry.
class FourServers : public ::testing::Test {
 protected:
  FourServers()
      : server(FourKindsOfServers(Answering)),
        folder({"127.0.0.1", "127.0.0.01", "127.0.0.001", "127.0.0.0001"},
               {"alt.test", "alt.none", "alt.<b>&"}) {}

  CliRun Scan(const std::vector<std::string>& args) {
    return RunCli(PortArgs(server, args), folder.dir.path());
  }

  FakeNntpServer server;
  ScanFolder folder;
};

TEST_F(FourServers, TextIsTheResultsListsBytes) {
  const CliRun run = Scan({"-c", "1", "-t", "5"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Blocks only of answered servers with an estimate above 0: the first; the second's only
  // count is 0, the third failed, the fourth refused.
  EXPECT_EQ(run.out, Lines({"127.0.0.1     Speed0.00 k/sec   post: Yes", "Tom's <news> & co",
                            "        alt.test    1500 to 1622 articles",
                            "        alt.<b>&    1500 to 1622 articles", " "}));
  // Where the system refuses every thread, the servers are scanned on the main thread, one at a
  // time in list order: the same outcome, however many connections were asked for.
  FakeNntpServer again(FourKindsOfServers(Answering));
  const CliRun refused = RunCliRefusingThreads(
      cli::RunScanCommand, PortArgs(again, {"-c", "4", "-t", "5"}), folder.dir.path());
  EXPECT_EQ(refused.status, 0) << refused.err;
  EXPECT_EQ(refused.err, "");
  EXPECT_EQ(refused.out, run.out);
  EXPECT_EQ(again.connections(), 4);
}

TEST_F(FourServers, HtmlIsTheReportOfTheRows) {
  const std::string path = folder.dir.File("report.html");
  const CliRun run = Scan({"-c", "1", "--format", "html", "-o", path});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadBytes(path),
            GoldenReport({"127.0.0.1", "127.0.0.01", "127.0.0.001"}, {"0.00", "0.00"}));
}

// `json` with each speed figure that is a number written "#", after checking that it reads as a
// number its speed text is the start of (the text is the figure cut to four characters). A plain
// scan rather than std::regex, whose inlined matcher GCC warns about under AddressSanitizer.
std::string WithSpeedFiguresMasked(const std::string& json) {
  static const std::string kSpeed = "\"speed\": ", kText = ", \"speed_text\": \"";
  std::string masked;
  size_t from = 0;
  for (size_t at = json.find(kSpeed); at != std::string::npos; at = json.find(kSpeed, at)) {
    const size_t number_at = at + kSpeed.size();
    const size_t number_end = json.find_first_not_of("-0123456789.E", number_at);
    at = number_at;
    if (number_end == number_at || number_end == std::string::npos ||
        json.compare(number_end, kText.size(), kText) != 0)
      continue;  // null, or not a figure followed by its text
    const size_t text_at = number_end + kText.size();
    const std::string number = json.substr(number_at, number_end - number_at);
    const std::string text = json.substr(text_at, json.find('"', text_at) - text_at);
    EXPECT_EQ(number.rfind(text, 0), 0u) << number << " shown as " << text;
    EXPECT_NO_THROW(std::stod(number)) << number;
    masked.append(json, from, number_at - from);
    masked += "#";
    from = number_end;
  }
  masked.append(json, from, std::string::npos);
  return masked;
}

// `json` with the number after each `"NAME": ` written "#", after checking it is a number: the
// latencies, which are times measured.
std::string WithNumbersMasked(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\": ";
  std::string masked;
  size_t from = 0;
  for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at)) {
    const size_t number_at = at + key.size();
    const size_t number_end = json.find_first_not_of("0123456789", number_at);
    at = number_at;
    if (number_end == number_at || number_end == std::string::npos)
      continue;  // null
    masked.append(json, from, number_at - from);
    masked += "#";
    from = number_end;
  }
  masked.append(json, from, std::string::npos);
  return masked;
}

TEST_F(FourServers, JsonHoldsEveryServerInListOrder) {
  const CliRun run = Scan({"-c", "1", "--format", "json", "-o", "-"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string json = WithNumbersMasked(
      WithNumbersMasked(WithSpeedFiguresMasked(run.out), "connect_ms"), "greeting_ms");
  // The document's frame and options.
  EXPECT_EQ(
      json.rfind("{\n  \"format\": \"orvandel-cli scan\", \"version\": 2,\n  \"started\": \"", 0),
      0u)
      << json;
  EXPECT_NE(json.find("\"stopped\": false,\n  \"options\": {\"servers\": \"servers.txt\", "
                      "\"groups\": \"test.txt\", \"connections\": 1, \"timeout_seconds\": 10, "
                      "\"port\": " +
                      std::to_string(server.port()) + "},\n"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("  \"groups\": [\"alt.test\", \"alt.none\", \"alt.<b>&\"],\n"
                      "  \"totals\": {\"servers\": 4, \"answered\": 2, \"refused\": 1, "
                      "\"unreadable\": 0, \"failed\": 1, \"not_scanned\": 0},\n"),
            std::string::npos)
      << json;
  // Each server, as the schema gives it.
  const std::string first =
      "    {\"entry\": \"127.0.0.1\", \"host\": \"127.0.0.1\", \"port\": " +
      std::to_string(server.port()) +
      ", \"tls\": false,\n"
      "     \"status\": \"answered\", \"reachable\": true, \"certificate\": null,\n"
      "     \"banner\": \"Tom's <news> & co\", \"posting\": true, \"speed\": #, "
      "\"speed_text\": \"0.00\",\n"
      "     \"found\": 2, \"groups\": [\n"
      "       {\"name\": \"alt.test\", \"count\": 1500, \"estimate\": \"1500 to 1622\", "
      "\"low\": 1000, \"high\": 2622, \"oldest\": null},\n"
      "       {\"name\": \"alt.none\", \"count\": null, \"estimate\": null, \"low\": null, "
      "\"high\": null, \"oldest\": null},\n"
      "       {\"name\": \"alt.<b>&\", \"count\": 1500, \"estimate\": \"1500 to 1622\", "
      "\"low\": 1000, \"high\": 2622, \"oldest\": null}],\n"
      "     \"login\": \"open\", \"login_attempt\": null, \"posting_allowed\": true, "
      "\"connect_ms\": #, "
      "\"greeting_ms\": #,\n"
      "     \"capabilities\": null}";
  EXPECT_NE(json.find(first), std::string::npos) << json;
  EXPECT_NE(json.find("\"status\": \"answered\", \"reachable\": true, \"certificate\": null,\n"
                      "     \"banner\": \"empty\", \"posting\": false, \"speed\": #, "
                      "\"speed_text\": \"0.00\",\n"
                      "     \"found\": 0, \"groups\": [\n"
                      "       {\"name\": \"alt.test\", \"count\": 0, \"estimate\": \"0 to -1\", "
                      "\"low\": 1, \"high\": 0, \"oldest\": null}"),
            std::string::npos)
      << json;
  // Failed part-way: the cells learned before stay.
  EXPECT_NE(json.find("\"status\": \"failed\", \"reachable\": false, \"certificate\": null,\n"
                      "     \"banner\": \"fails later\", \"posting\": true, \"speed\": null, "
                      "\"speed_text\": null,\n     \"found\": 1"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"status\": \"refused\", \"reachable\": false, \"certificate\": null,\n"
                      "     \"banner\": \"no\", \"posting\": null, \"speed\": null, "
                      "\"speed_text\": null,\n     \"found\": 0"),
            std::string::npos)
      << json;
  // A greeting of 502: a login is required.
  EXPECT_NE(json.find("\"oldest\": null}],\n     \"login\": \"required\", "
                      "\"login_attempt\": null, \"posting_allowed\": "
                      "null, \"connect_ms\": #, \"greeting_ms\": #,\n     \"capabilities\": "
                      "null}"),
            std::string::npos)
      << json;
  EXPECT_EQ(json.substr(json.size() - 12), "null}\n  ]\n}\n");
}

// A server that lists its capabilities and answers HDR: the JSON holds what it offers and the
// date of the oldest article of each newsgroup with articles.
TEST(ScanCli, JsonHoldsWhatAServerOffersAndItsOldestArticles) {
  NntpScript script;
  script.greeting = FakeLine("201 inn ready");
  script.groups["alt.test"] = FakeLine("211 3 7 9 alt.test");
  script.custom = [](const std::string& line) -> std::optional<FakeReply> {
    if (line == "capabilities")
      return FakeLines({"101 Capability list:", "VERSION 2", "IMPLEMENTATION INN 2.7.1", "READER",
                        "POST", "AUTHINFO SASL", "SASL PLAIN", "STARTTLS", "COMPRESS DEFLATE",
                        "HDR", "OVER", "LIST ACTIVE COUNTS", "."});
    if (line == "hdr Date")
      return FakeLines({"225 headers follow", "7 Tue, 22 Dec 2026 08:30:00 +0800", "."});
    return std::nullopt;
  };
  FakeNntpServer server(script);
  ScanFolder folder({"127.0.0.1"}, {"alt.test", "alt.none"});
  const CliRun run = RunCli(PortArgs(server, {"--format", "json", "-o", "-"}), folder.dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string json = WithNumbersMasked(
      WithNumbersMasked(WithSpeedFiguresMasked(run.out), "connect_ms"), "greeting_ms");
  EXPECT_NE(json.find("\"banner\": \"inn ready\", \"posting\": false, "), std::string::npos)
      << json;
  EXPECT_NE(
      json.find(
          "{\"name\": \"alt.test\", \"count\": 3, \"estimate\": \"3 to 2\", \"low\": 7, "
          "\"high\": 9, \"oldest\": \"2026-12-22T00:30:00Z\"},\n"
          "       {\"name\": \"alt.none\", \"count\": null, \"estimate\": null, \"low\": null, "
          "\"high\": null, \"oldest\": null}],\n"
          "     \"login\": \"open\", \"login_attempt\": null, \"posting_allowed\": true, "
          "\"connect_ms\": #, "
          "\"greeting_ms\": #,\n"
          "     \"capabilities\": {\"version\": [\"2\"], \"implementation\": \"INN 2.7.1\", "
          "\"reader\": true, \"mode_reader\": false, \"post\": true, \"authinfo_user\": false, "
          "\"authinfo_sasl\": true, \"sasl\": [\"PLAIN\"], \"starttls\": true, "
          "\"compress\": [\"DEFLATE\"], \"hdr\": true, \"over\": true, \"newnews\": false, "
          "\"list\": [\"ACTIVE\", \"COUNTS\"]}}\n  ]\n}\n"),
      std::string::npos)
      << json;
}

TEST(ScanCli, EntriesAreReadAsTheServerListReadsThem) {
  FakeNntpServer server(Answering({"alt.test"}, "ready"));
  const std::string port = std::to_string(server.port());
  // A port of its own, brackets around IPv6 (nobody listens on ::1 here), and a line that
  // names no server: it stays in the list and fails, as an unknown host does.
  ScanFolder folder({"127.0.0.1:" + port, "nntp://127.0.0.1:" + port + "/", "127.0.0.1:99999"});
  const CliRun run = RunCli({"scan", "--format", "json", "-q"}, folder.dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("{\"entry\": \"127.0.0.1:" + port + "\", \"host\": \"127.0.0.1\", " +
                         "\"port\": " + port + ", \"tls\": false,\n     \"status\": \"answered\""),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("{\"entry\": \"nntp://127.0.0.1:" + port + "/\", \"host\": \"127.0.0.1\""),
            std::string::npos);
  EXPECT_NE(run.out.find("{\"entry\": \"127.0.0.1:99999\", \"host\": null, \"port\": null, "
                         "\"tls\": null,\n     \"status\": \"failed\""),
            std::string::npos);
  EXPECT_NE(run.out.find("\"answered\": 2,"), std::string::npos);
}

TEST(ScanCli, ServersAreClaimedInListOrderByAtMostNConnections) {
  NntpScript slow = Answering({"alt.test"}, "slow");
  slow.list.delay_ms = 0;
  slow.reply_delay_ms = 100;
  FakeNntpServer server(slow);
  std::vector<std::string> hosts;
  for (int k = 0; k < 12; ++k)
    hosts.push_back("127.0.0." + std::string(static_cast<size_t>(k), '0') + "1");
  ScanFolder folder(hosts);
  const CliRun run = RunCli(PortArgs(server, {"-c", "3", "--format", "json"}), folder.dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(server.connections(), 12);
  EXPECT_EQ(server.max_busy_conversations(), 3);
  EXPECT_NE(run.out.find("\"answered\": 12,"), std::string::npos);
  // The JSON lists them in list order, whatever order they finished in.
  size_t at = 0;
  for (const std::string& host : hosts) {
    at = run.out.find("{\"entry\": \"" + host + "\"", at);
    ASSERT_NE(at, std::string::npos) << host;
  }
}

TEST(ScanCli, NoServerAnsweringIsStatusThreeWithTheOutputStillWritten) {
  NntpScript silent;
  silent.greeting = FakeSilence();
  FakeNntpServer server(silent);
  ScanFolder folder({"127.0.0.1", "127.0.0.01"});
  const auto started = std::chrono::steady_clock::now();
  const CliRun run = RunCli(PortArgs(server, {"-t", "1", "--format", "json", "-o", "out.json"}),
                            folder.dir.path());
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "orvandel-cli scan: no server answered\n");
  EXPECT_LT(took, std::chrono::seconds(10));  // the one-second time-out, not a hang
  EXPECT_NE(ReadBytes(folder.dir.File("out.json")).find("\"failed\": 2,"), std::string::npos);
}

TEST(ScanCli, FilesThatCannotBeReadOrWrittenAreStatusOne) {
  FakeNntpServer server(Answering({"alt.test"}, "ready"));
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  TempDir dir;
  ScanFolder folder({"127.0.0.1"});
  std::filesystem::create_directory(folder.dir.File("a-folder"));
  const Case cases[] = {
      {{"--servers", "none.txt"}, "orvandel-cli scan: cannot read none.txt: no such file\n"},
      {{"--servers", "a-folder"}, "orvandel-cli scan: cannot read a-folder: not a readable file\n"},
      {{"--groups", "none.txt"}, "orvandel-cli scan: cannot read none.txt: no such file\n"},
      {{"-o", "no/such/folder.txt"}, "orvandel-cli scan: cannot write no/such/folder.txt: "},
      {{"-o", "a-folder"}, "orvandel-cli scan: cannot write a-folder: "},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(PortArgs(server, c.args), folder.dir.path());
    EXPECT_EQ(run.status, 1) << c.error;
    EXPECT_EQ(run.err.substr(0, c.error.size()), c.error) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder.dir.File("a-folder")));
}

TEST(ScanCli, WithoutTestTxtTheWindowsDefaultIsWantedAndNoFileIsMade) {
  FakeNntpServer server(Answering({"alt.test"}, "ready"));
  TempDir dir;
  WriteBytes(dir.File("servers.txt"), "127.0.0.1\r\n");
  const CliRun run = RunCli(PortArgs(server, {"--format", "json"}), dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"groups\": [\"alt.test\"],"), std::string::npos);
  EXPECT_FALSE(Exists(dir.File("test.txt")));
}

TEST(ScanCli, OutputReplacesTheFileThroughItsLinkAndLeavesNoTemporary) {
  FakeNntpServer server(Answering({"alt.test"}, "ready"));
  ScanFolder folder({"127.0.0.1"});
  std::filesystem::create_directory(folder.dir.File("kept"));
  WriteBytes(folder.dir.File("kept/result.txt"), "old result\r\n");
  std::filesystem::create_symlink("kept/result.txt", folder.dir.File("result.txt"));
  const CliRun run = RunCli(PortArgs(server, {"-o", "result.txt"}), folder.dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(folder.dir.File("result.txt")));
  EXPECT_EQ(ReadBytes(folder.dir.File("kept/result.txt")).rfind("127.0.0.1     Speed", 0), 0u);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(folder.dir.File("kept")))
    ++files;
  EXPECT_EQ(files, 1u);
}

// What is not a regular file is written to straight, as every Unix tool writes to it: a device,
// a FIFO, and a link in /dev/fd to a pipe (as the shell's >(cmd) gives); a folder is still no
// output.
TEST(ScanCli, OutputsThatAreNoRegularFileAreWrittenStraight) {
  FakeNntpServer server(Answering({"alt.test"}, "ready"));
  ScanFolder folder({"127.0.0.1"});
  const std::string expected = RunCli(PortArgs(server, {}), folder.dir.path()).out;
  ASSERT_EQ(expected.rfind("127.0.0.1     Speed", 0), 0u) << expected;

  const CliRun to_null = RunCli(PortArgs(server, {"-o", "/dev/null"}), folder.dir.path());
  EXPECT_EQ(to_null.status, 0) << to_null.err;
  EXPECT_EQ(to_null.err, "");

  // Standard output through /dev/stdout, a link to /proc/self/fd/1 and so to the test's pipe.
  const CliRun to_pipe = RunCli(PortArgs(server, {"-o", "/dev/stdout"}), folder.dir.path());
  EXPECT_EQ(to_pipe.status, 0) << to_pipe.err;
  EXPECT_EQ(to_pipe.out, expected);

  const std::string fifo = folder.dir.File("report.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string read;
  std::thread reader([&] { read = ReadBytes(fifo); });
  const CliRun to_fifo = RunCli(PortArgs(server, {"-o", "report.fifo"}), folder.dir.path());
  if (to_fifo.status != 0)
    ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // the reader waits for no one then
  reader.join();
  EXPECT_EQ(to_fifo.status, 0) << to_fifo.err;
  EXPECT_EQ(read, expected);
  struct stat st;
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// As root from cron: a link another user made in a shared folder such as the temporary folder
// is not written through, into a file of root's.
TEST(ScanCli, OutputIsNeverWrittenThroughAnotherUsersLinkInASharedFolder) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "a link of another user can only be made as root";
  FakeNntpServer server(Answering({"alt.test"}, "ready"));
  ScanFolder folder({"127.0.0.1"});
  const std::string shared = folder.dir.File("shared");
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  WriteBytes(folder.dir.File("roots.txt"), "root's own\n");
  std::filesystem::create_symlink("../roots.txt", shared + "/report.txt");
  ASSERT_EQ(::lchown((shared + "/report.txt").c_str(), 65534, static_cast<gid_t>(-1)), 0);
  const CliRun run = RunCli(PortArgs(server, {"-o", "shared/report.txt"}), folder.dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "orvandel-cli scan: cannot write shared/report.txt: shared/report.txt is a symbolic "
            "link of another user in a sticky world-writable folder, which is not followed\n");
  EXPECT_EQ(ReadBytes(folder.dir.File("roots.txt")), "root's own\n");
  EXPECT_TRUE(std::filesystem::is_symlink(shared + "/report.txt"));
  // Root's own link there is written through.
  std::filesystem::remove(shared + "/report.txt");
  std::filesystem::create_symlink("../roots.txt", shared + "/report.txt");
  const CliRun own = RunCli(PortArgs(server, {"-o", "shared/report.txt"}), folder.dir.path());
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(ReadBytes(folder.dir.File("roots.txt")).rfind("127.0.0.1     Speed", 0), 0u);
}

TEST(ScanCli, CtrlCStopsAtOnceAndWritesWhatWasFound) {
  NntpScript answers = Answering({"alt.test"}, "ready");
  answers.list.delay_ms = 0;
  NntpScript silent;
  silent.greeting = FakeSilence();
  FakeNntpServer server({answers, silent, silent, silent, silent});
  ScanFolder folder({"127.0.0.1", "127.0.0.01", "127.0.0.001", "127.0.0.0001", "127.0.0.00001",
                     "127.0.0.000001"});
  CliSetup setup;
  setup.folder = folder.dir.path();
  setup.terminal_stderr = true;  // for the bar's last figures
  // No time-out: only the stop can end the silent conversations.
  CliProcess cli(PortArgs(server, {"-c", "4", "-t", "0", "--format", "json"}), setup);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The first server answers; its worker then waits on the fifth with the other three.
  while (server.connections() < 5 || server.commands().empty() ||
         server.commands().back() != "list") {
    ASSERT_LT(std::chrono::steady_clock::now(), until);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto stopped = std::chrono::steady_clock::now();
  cli.Interrupt();
  const CliRun run = cli.Finish();
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"stopped\": true,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"totals\": {\"servers\": 6, \"answered\": 1, \"refused\": 0, "
                         "\"unreadable\": 0, \"failed\": 0, \"not_scanned\": 5}"),
            std::string::npos)
      << run.out;
  // The four cut off are not done: the bar counts what the totals count.
  const std::string last_bar = run.err.substr(run.err.rfind('\r', run.err.size() - 3) + 1);
  EXPECT_NE(last_bar.find("]  1/6 servers  1 answered  0 failed  "), std::string::npos) << run.err;
  EXPECT_EQ(server.connections(), 5);
  EXPECT_TRUE(server.WaitAllClosed());
}

TEST(ScanCli, ASecondCtrlCEndsAtOnce) {
  // Thousands of lines that name no server fail at once; the JSON of them fills the pipe, which
  // the test leaves unread, so the tool waits in its write when Ctrl-C comes.
  TempDir dir;
  std::string servers;
  for (int k = 0; k < 3000; ++k)
    servers += "no server " + std::to_string(k) + "\r\n";
  WriteBytes(dir.File("servers.txt"), servers);
  CliSetup setup;
  setup.folder = dir.path();
  setup.read_output_at_end = true;
  CliProcess cli({"scan", "--format", "json"}, setup);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  cli.Interrupt();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  cli.Interrupt();
  const CliRun run = cli.Finish(20000);
  EXPECT_EQ(run.status, 130);
  EXPECT_LT(run.out.size(), servers.size() * 20);  // cut off: not the whole document
}

TEST(ScanCli, ProgressShowsOnATerminalOnlyAndNotWithQuiet) {
  NntpScript slow = Answering({"alt.test"}, "ready");
  slow.list.delay_ms = 300;
  NntpScript refused;
  refused.greeting = FakeLine("502 no");
  FakeNntpServer server({slow, refused});
  ScanFolder folder({"127.0.0.1", "127.0.0.01"});
  CliSetup terminal;
  terminal.folder = folder.dir.path();
  terminal.terminal_stderr = true;
  const CliRun shown = CliProcess(PortArgs(server, {"-c", "1"}), terminal).Finish();
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(shown.err.find("\r["), std::string::npos) << shown.err;
  EXPECT_NE(shown.err.find("]  2/2 servers  1 answered  1 failed  0:0"), std::string::npos)
      << shown.err;
  const CliRun quiet = CliProcess(PortArgs(server, {"-c", "1", "-q"}), terminal).Finish();
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  // Standard error a pipe: silent (the other tests check it stays empty).
  const CliRun piped = RunCli(PortArgs(server, {"-c", "1"}), folder.dir.path());
  EXPECT_EQ(piped.err, "");
}

// The time-out bounds the connection attempt: a server whose address never answers is failed
// once it has passed, as one that cannot be reached; and while such attempts wait, they hold
// no connection of -c, so the servers behind them are asked meanwhile.
TEST(ScanCli, ASilentAddressFailsAtTheTimeOutWithoutHoldingAConnection) {
  SilentAddress silent;
  ASSERT_TRUE(silent.Silent());
  FakeNntpServer server(Answering({"alt.test"}, "good"));
  const std::string silent_entry = "127.0.0.1:" + std::to_string(silent.port());
  std::vector<std::string> hosts(6, silent_entry);
  hosts.push_back("127.0.0.1");
  ScanFolder folder(hosts);
  const auto start = std::chrono::steady_clock::now();
  const CliRun run =
      RunCli(PortArgs(server, {"-c", "1", "-t", "1", "--format", "json"}), folder.dir.path());
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"answered\": 1, \"refused\": 0, \"unreadable\": 0, \"failed\": 6,"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("{\"entry\": \"" + silent_entry +
                         "\", \"host\": \"127.0.0.1\", \"port\": " + std::to_string(silent.port()) +
                         ", \"tls\": false,\n     \"status\": \"failed\", \"reachable\": false"),
            std::string::npos)
      << run.out;
  // Six attempts one after the other would take six seconds; each gives its place back after a
  // quarter of a second, so together they take about two.
  EXPECT_GE(took, std::chrono::milliseconds(950));
  EXPECT_LT(took, std::chrono::milliseconds(4500));
  // With one attempt allowed to wait beside the connection, they wait about one at a time.
  const auto one_start = std::chrono::steady_clock::now();
  const CliRun one_at_a_time =
      RunCli(PortArgs(server, {"-c", "1", "-t", "1", "--attempts", "1", "-q"}), folder.dir.path());
  EXPECT_EQ(one_at_a_time.status, 0) << one_at_a_time.err;
  EXPECT_GE(std::chrono::steady_clock::now() - one_start, std::chrono::milliseconds(2900));
}

}  // namespace
}  // namespace orvandel::test_support
