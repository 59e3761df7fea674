// orvandel-cli beside the real window (offscreen) on the same fake servers: its text and HTML
// outputs are the bytes of the window's text export and HTML report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_scripts.h"
#include "tests/scan/scan_fixture.h"

namespace orvandel::testing {
namespace {

TEST(CliBesideWindow, TextAndHtmlAreTheWindowsExportsOfTheSameScan) {
  NntpScript zero_counts = Answering({}, "empty");
  zero_counts.greeting = FakeLine("201 empty");
  zero_counts.groups["alt.test"] = FakeLine("211 0 1 0 alt.test");
  NntpScript listing_fails = Answering({"alt.test"}, "fails later");
  listing_fails.list = FakeReply{"215 list follows\r\nalt.", FakeEnd::kReset};
  NntpScript refused;
  refused.greeting = FakeLine("502 no");
  NntpScript two_groups = Answering({"alt.test", "alt.<b>&"}, "Tom's <news> & co");
  // One connection in both runs, so the k-th server of a run gets the k-th script.
  ScanWindow scan({two_groups, zero_counts, listing_fails, refused, Answering({"alt.test"}, "4")});
  const std::vector<std::string> hosts = LoopbackNames(5);
  const std::vector<std::string> groups = {"alt.test", "alt.none", "alt.<b>&"};
  scan.Prepare(hosts, groups, "5", "1");
  scan.Start();
  ASSERT_TRUE(scan.WaitStopped());
  const std::string text = scan.fixture.dir.File("window.txt");
  scan.fixture.ui.AnswerNextDialog(text);
  scan.window.menuItem8->trigger();
  const std::string html = scan.fixture.dir.File("window.html");
  scan.fixture.ui.AnswerNextDialog(html);
  scan.window.button19.click();
  ASSERT_NE(ReadBytes(text), "");

  TempDir dir;
  WriteBytes(dir.File("servers.txt"), Lines(hosts));
  WriteBytes(dir.File("test.txt"), Lines(groups));
  const std::string port = std::to_string(scan.server.port());
  const CliRun cli_text = RunCli({"scan", "--port", port, "-c", "1", "-t", "5"}, dir.path());
  EXPECT_EQ(cli_text.status, 0) << cli_text.err;
  EXPECT_EQ(cli_text.out, ReadBytes(text));
  const CliRun cli_html =
      RunCli({"scan", "--port", port, "-c", "1", "-t", "5", "--format", "html"}, dir.path());
  EXPECT_EQ(cli_html.status, 0) << cli_html.err;
  EXPECT_EQ(cli_html.out, ReadBytes(html));
}

}  // namespace
}  // namespace orvandel::testing
