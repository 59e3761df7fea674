// orvandel-cli's scan history as processes: scans recorded into history.sqlite of the working
// folder, told by history as text and JSON, trimmed by --forget-older-than; servers kept out of
// scans by ban and let in again by unban; a history it cannot use leaves the scan as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/history/history_store.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_scripts.h"
#include "tests/support/fake_nntp_server.h"
#include "tests/support/history_file.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tests/support/tls_peer.h"

namespace orvandel::test_support {
namespace {

// The first row of `sql` over the history in `folder`, its columns as texts ("NULL" for none).
std::vector<std::string> FirstRow(const TempDir& folder, const char* sql) {
  return SqlFirstRow(folder.File("history.sqlite"), sql);
}

class HistoryFolder : public ::testing::Test {
 protected:
  HistoryFolder() {
    WriteBytes(dir.File("servers.txt"), Lines({"127.0.0.1"}));
    WriteBytes(dir.File("test.txt"), Lines({"alt.test", "comp.misc"}));
  }

  CliRun Scan(const FakeNntpServer& server, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"scan", "--port", std::to_string(server.port()), "-t", "5"};
    args.insert(args.end(), more.begin(), more.end());
    return RunCli(args, dir.path());
  }
  CliRun Cli(const std::vector<std::string>& args) { return RunCli(args, dir.path()); }

  TempDir dir;
};

TEST_F(HistoryFolder, TwoScansOfAChangingServerTellItsChanges) {
  // One server (one port) that answers its second scan otherwise.
  FakeNntpServer server(
      {Answering({"alt.test", "comp.misc"}, "ready"), Answering({"alt.test"}, "ready again")});
  const CliRun run = Scan(server);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(Scan(server).status, 0);
  const CliRun text = Cli({"history"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("127.0.0.1\n  first seen "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(", answered 2 of its last 2 scans\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("  changed since its previous answer: banner\n  gone: comp.misc\n"),
            std::string::npos)
      << text.out;

  const CliRun json = Cli({"history", "127.0.0.1:119", "--format", "json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"server\": \"127.0.0.1\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"banner\": \"ready again\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"groups_gone\": [\"comp.misc\"]"), std::string::npos) << json.out;

  EXPECT_EQ(Cli({"history", "other.example"}).out, "");
  EXPECT_EQ(Cli({"history", "--format", "json", "other.example"}).out, "{\"servers\": []}\n");
}

// What the probe learned beyond the row lands too: each group's numbers, login, latency.
TEST_F(HistoryFolder, AScanRecordsTheProbesFacts) {
  FakeNntpServer server(Answering({"alt.test"}, "ready"));
  ASSERT_EQ(Scan(server, {"-c", "3"}).status, 0);
  EXPECT_EQ(FirstRow(dir, "SELECT connections, timeout_seconds, source FROM scans"),
            (std::vector<std::string>{"3", "5", "cli"}));
  EXPECT_EQ(FirstRow(dir,
                     "SELECT entry, outcome, banner, posting, login_required, "
                     "latency_ms IS NOT NULL FROM probes"),
            (std::vector<std::string>{"127.0.0.1", "answered", "ready", "1", "0", "1"}));
  EXPECT_EQ(FirstRow(dir, "SELECT name, count, low, high FROM probe_groups ORDER BY name"),
            (std::vector<std::string>{"alt.test", "1500", "1000", "2622"}));
  EXPECT_EQ(FirstRow(dir, "SELECT count(*) FROM probe_groups"), std::vector<std::string>{"2"});
}

// A news server inside TLS on one address whose certificate is another at each connection, as
// when a server's certificate is replaced, or another server takes its address.
class CertificateChangingServer {
 public:
  CertificateChangingServer()
      : first_(MakeCertificate({})),
        second_(MakeCertificate({})),
        contexts_{MakeServerContext(first_), MakeServerContext(second_)},
        server_([this](Peer& peer) { Serve(peer); }) {}

  uint16_t port() const { return server_.port(); }

 private:
  void Serve(Peer& peer) {
    TlsPeer tls(peer, contexts_[connections_++ % 2].get());
    if (!tls.Accept())
      return;
    tls.Send("200 tls news ready\r\n");
    for (;;) {
      std::string command = tls.ReadLine(10000);
      while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
        command.pop_back();
      if (command.empty())
        return;
      if (command == "group alt.test")
        tls.Send("211 1500 1000 2622 alt.test\r\n");
      else if (command == "list")
        tls.Send("215 list follows\r\nalt.test 10 1 y\r\n.\r\n");
      else if (command == "quit")
        return tls.Send("205 bye\r\n");
      else
        tls.Send("500 command not recognized\r\n");
    }
  }

  const KeyAndCertificate first_;
  const KeyAndCertificate second_;
  const ServerContext contexts_[2];  // one for each certificate
  std::atomic<int> connections_{0};
  LoopbackServer server_;  // last: its sessions end before the fields above go
};

TEST_F(HistoryFolder, AnotherCertificateOnTheSameAddressIsAWarning) {
  CertificateChangingServer server;
  const std::string entry = "nntps://127.0.0.1:" + std::to_string(server.port());
  WriteBytes(dir.File("servers.txt"), Lines({entry}));
  WriteBytes(dir.File("test.txt"), Lines({"alt.test"}));
  ASSERT_EQ(Cli({"scan", "-t", "5"}).status, 0);
  const CliRun same = Cli({"history"});
  EXPECT_EQ(same.out.find("certificate"), std::string::npos) << same.out;
  ASSERT_EQ(Cli({"scan", "-t", "5"}).status, 0);
  const CliRun text = Cli({"history"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("127.0.0.1:" + std::to_string(server.port())), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("certificate (warning: it is not the one seen before)"),
            std::string::npos)
      << text.out;
  const CliRun json = Cli({"history", "--format", "json"});
  EXPECT_NE(json.out.find("\"certificate\": true"), std::string::npos) << json.out;
  EXPECT_EQ(FirstRow(dir, "SELECT count(DISTINCT certificate_fingerprint) FROM probes"),
            std::vector<std::string>{"2"});
}

TEST_F(HistoryFolder, ForgetOlderThanRemovesOnlyOldScans) {
  {
    auto store = OpenHistoryOrFail(dir.File("history.sqlite"));
    ASSERT_NE(store, nullptr);
    HistoryError error;
    ServerRecord old;
    old.entry = old.key = "old.example";
    old.outcome = "failed";
    ASSERT_TRUE(store->RecordScan({86400, 15, 10, "cli", {old}}, error)) << error.message;
  }
  FakeNntpServer server(Answering({"alt.test"}, "ready"));
  ASSERT_EQ(Scan(server).status, 0);
  const CliRun forget = Cli({"history", "--forget-older-than", "30"});
  EXPECT_EQ(forget.status, 0) << forget.err;
  EXPECT_EQ(forget.out, "Forgot 1 scan older than 30 days\n");
  const CliRun left = Cli({"history"});
  EXPECT_EQ(left.out.find("old.example"), std::string::npos) << left.out;
  EXPECT_NE(left.out.find("127.0.0.1"), std::string::npos) << left.out;
}

TEST_F(HistoryFolder, ABannedServerIsSkippedInAnyFormUntilUnbanned) {
  WriteBytes(dir.File("servers.txt"), Lines({"127.0.0.1", "nntp://LOCALHOST.example:119/"}));
  ASSERT_EQ(Cli({"ban", "localhost.EXAMPLE:563"}).status, 0);
  FakeNntpServer server(Answering({"alt.test"}, "ready"));
  const CliRun run = Scan(server, {"--format", "json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "orvandel-cli scan: skipped banned server nntp://LOCALHOST.example:119/\n");
  EXPECT_EQ(run.out.find("LOCALHOST"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.File("servers.txt")),
            Lines({"127.0.0.1", "nntp://LOCALHOST.example:119/"}));

  ASSERT_EQ(Cli({"ban", "127.0.0.1"}).status, 0);
  const CliRun none = Scan(server);
  EXPECT_EQ(none.status, 3);
  EXPECT_EQ(server.connections(), 1);

  EXPECT_EQ(Cli({"unban", "127.0.0.1:119"}).status, 0);
  const CliRun again = Cli({"unban", "127.0.0.1"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "orvandel-cli unban: 127.0.0.1 was not banned\n");
  WriteBytes(dir.File("servers.txt"), Lines({"127.0.0.1"}));
  EXPECT_EQ(Scan(server).status, 0);
  EXPECT_EQ(server.connections(), 2);
}

// newgroups asks no banned server either, in any form, and leaves the list file as it is; it
// makes no history where there is none.
TEST_F(HistoryFolder, NewgroupsAsksNoBannedServer) {
  NntpScript script;
  script.help = FakeLines({"100 help text follows", "  NEWGROUPS yymmdd hhmmss [GMT]", "."});
  script.newgroups = FakeLines({"231 list of new newsgroups follows", "alt.new 10 1 y", "."});
  FakeNntpServer server(script);
  WriteBytes(dir.File("servers.txt"), Lines({"127.0.0.1", "news://127.0.0.2/"}));
  const std::vector<std::string> args = {"newgroups", "--port", std::to_string(server.port()), "-t",
                                         "5"};
  const CliRun without = Cli(args);
  EXPECT_EQ(without.status, 0) << without.err;
  EXPECT_FALSE(Exists(dir.File("history.sqlite")));
  ASSERT_EQ(Cli({"ban", "127.0.0.2:119"}).status, 0);
  const int before = server.connections();
  const CliRun run = Cli(args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "alt.new\n");
  EXPECT_EQ(run.err, "orvandel-cli newgroups: skipped banned server news://127.0.0.2/\n");
  EXPECT_EQ(server.connections(), before + 1);
  EXPECT_EQ(ReadBytes(dir.File("servers.txt")), Lines({"127.0.0.1", "news://127.0.0.2/"}));
}

// A history that is no database: said once, the scan and its output as without history, and
// the file left as it is.
TEST_F(HistoryFolder, AHistoryItCannotUseLeavesTheScanAsItWas) {
  FakeNntpServer server(Answering({"alt.test"}, "ready"));
  const std::string junk = "not a database, but the user's\n" + std::string(4096, 'x');
  TempDir clean;
  WriteBytes(clean.File("servers.txt"), Lines({"127.0.0.1"}));
  WriteBytes(clean.File("test.txt"), Lines({"alt.test", "comp.misc"}));
  const CliRun reference =
      RunCli({"scan", "--port", std::to_string(server.port()), "-t", "5"}, clean.path());
  WriteBytes(dir.File("history.sqlite"), junk);
  const CliRun run = Scan(server);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, reference.out);
  EXPECT_EQ(run.err.rfind("orvandel-cli scan: without history: history.sqlite: ", 0), 0u)
      << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_TRUE(ReadBytes(dir.File("history.sqlite")) == junk);

  EXPECT_EQ(Cli({"history"}).status, 1);
  EXPECT_EQ(Cli({"ban", "127.0.0.1"}).status, 1);
}

TEST_F(HistoryFolder, CommandLineMistakesAreStatusTwo) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"history", "--format", "html"},
                                             {"history", "a.example", "b.example"},
                                             {"history", "--forget-older-than", "x"},
                                             {"history", "a.example", "--forget-older-than", "3"},
                                             {"ban"},
                                             {"ban", ""},
                                             {"unban", "a.example", "b.example"}}) {
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 2) << args.front() << " " << run.err;
  }
}

}  // namespace
}  // namespace orvandel::test_support
