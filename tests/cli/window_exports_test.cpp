// orvandel-cli beside the real window (offscreen) on the same fake servers: its text and HTML
// outputs are the bytes of the window's text export and HTML report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_scripts.h"
#include "tests/scan/scan_fixture.h"
#include "tests/support/fake_nntps_server.h"

namespace orvandel::test_support {
namespace {

// The window's text export and HTML report after a scan of `entries` for `groups`, one
// connection.
struct Exports {
  std::string text;
  std::string html;
};
Exports ScanInWindow(ScanWindow& scan, const std::vector<std::string>& entries,
                     const std::vector<std::string>& groups) {
  scan.Prepare(entries, groups, "5", "1");
  scan.Start();
  EXPECT_TRUE(scan.WaitStopped());
  const std::string text = scan.fixture.dir.File("window.txt");
  scan.fixture.ui.AnswerNextDialog(text);
  scan.window.saveSearchResultAction->trigger();
  const std::string html = scan.fixture.dir.File("window.html");
  scan.fixture.ui.AnswerNextDialog(html);
  scan.window.searchServersPage.saveReportButton.click();
  return {ReadBytes(text), ReadBytes(html)};
}

// orvandel-cli's text and HTML outputs of a scan of the same `entries` for `groups`, one
// connection, with the options `port_args`.
Exports ScanWithCli(const std::vector<std::string>& entries, const std::vector<std::string>& groups,
                    const std::vector<std::string>& port_args) {
  TempDir dir;
  WriteBytes(dir.File("servers.txt"), Lines(entries));
  WriteBytes(dir.File("test.txt"), Lines(groups));
  Exports outputs;
  for (const std::string format : {"text", "html"}) {
    std::vector<std::string> args = {"scan", "-c", "1", "-t", "5", "--format", format};
    args.insert(args.end(), port_args.begin(), port_args.end());
    const CliRun run = RunCli(args, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    (format == "text" ? outputs.text : outputs.html) = run.out;
  }
  return outputs;
}

TEST(CliBesideWindow, TextAndHtmlAreTheWindowsExportsOfTheSameScan) {
  std::vector<NntpScript> scripts = FourKindsOfServers(Answering);
  scripts.push_back(Answering({"alt.test"}, "4"));
  // One connection in both runs, so the k-th server of a run gets the k-th script.
  ScanWindow scan(scripts);
  const std::vector<std::string> hosts = LoopbackNames(5);
  const std::vector<std::string> groups = {"alt.test", "alt.none", "alt.<b>&"};
  const Exports window = ScanInWindow(scan, hosts, groups);
  ASSERT_NE(window.text, "");
  const Exports cli = ScanWithCli(hosts, groups, {"--port", std::to_string(scan.server.port())});
  EXPECT_EQ(cli.text, window.text);
  EXPECT_EQ(cli.html, window.html);
}

// Entries with a port, a URL form and NNTP over TLS: the same bytes, the TLS server's verdict line
// and its snews:// links included.
TEST(CliBesideWindow, TlsAndHostPortEntriesGiveTheWindowsExportsToo) {
  NntpsScript tls_script;
  tls_script.greeting = "200 tls news";
  tls_script.groups["alt.test"] = "211 1500 1000 2622 alt.test";
  tls_script.listing = "215\r\n.\r\n";
  tls_script.listing_delay_ms = 500;  // four characters over half a second or more: "0.00"
  FakeNntpsServer tls_server(tls_script);
  ScanWindow scan({Answering({"alt.test"}, "plain"), Answering({"alt.test"}, "url")});
  const std::string port = std::to_string(scan.server.port());
  const std::vector<std::string> entries = {
      "127.0.0.1:" + port, "nntps://127.0.0.1:" + std::to_string(tls_server.port()),
      "news://127.0.0.1:" + port + "/"};
  const std::vector<std::string> groups = {"alt.test"};
  const Exports window = ScanInWindow(scan, entries, groups);
  ASSERT_NE(window.text.find("TLSv1.3, certificate not verified for 127.0.0.1: self-signed\r\n"),
            std::string::npos)
      << window.text;
  ASSERT_NE(window.html.find("<a href='snews://127.0.0.1:" + std::to_string(tls_server.port()) +
                             "/alt.test'>"),
            std::string::npos);
  // The port of entries that name none is never used: every entry names its own.
  const Exports cli = ScanWithCli(entries, groups, {});
  EXPECT_EQ(cli.text, window.text);
  EXPECT_EQ(cli.html, window.html);
}

}  // namespace
}  // namespace orvandel::test_support
