// Scans of the real INN server through the real window (offscreen): the window's news port
// points at INN's plain port; servers are named as users write them today (an IPv4 address, an
// IPv6 address, a name that /etc/hosts resolves).
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/inn/inn_server.h"
#include "tests/support/gui_test.h"

namespace orvandel::test_support {
namespace {

const std::vector<std::string> kWanted = {inn::kBusyGroup, inn::kGappedGroup, inn::kEmptyGroup,
                                          inn::kMissingGroup, inn::kNewGroup};

class InnScan : public ::testing::Test {
 protected:
  void SetUp() override {
    ORVANDEL_REQUIRE_INN(server);
    fixture = std::make_unique<WindowFixture>(server.plain_port());
    fixture->Open();
  }
  MainWindow& window() { return *fixture->window; }

  // Scans `hosts` for the wanted groups with one connection (servers in list order) and waits
  // for "Stopped ".
  void Scan(const std::vector<std::string>& hosts,
            const std::vector<std::string>& groups = kWanted) {
    window().findServersPage.serverList.Replace(hosts);
    window().defineNewsgroupsPage.requiredList.Replace(groups);
    window().searchServersPage.timeoutField.setText("10");
    window().searchServersPage.connectionsField.setText("1");
    window().searchServersPage.startButton.click();
    ASSERT_TRUE(WaitUntil(
        [&] { return window().searchServersPage.scanStatusLabel.Text() == "Stopped "; }, 60000));
  }

  // The result row a report shows for server `position`.
  ResultRow RowAt(size_t position) {
    return window().searchServersPage.state().Rows().at(position);
  }

  InnServer server = ReadInnServer();
  std::unique_ptr<WindowFixture> fixture;
};

bool IsInnBanner(const std::string& banner) {
  const std::string start = inn::kBannerStart, end = inn::kBannerEnd;
  return banner.size() > start.size() + end.size() && banner.rfind(start, 0) == 0 &&
         banner.compare(banner.size() - end.size(), end.size(), end) == 0;
}

// A speed text of a short listing read at once: a figure of at most four characters, or "Infi"
// when it took under a millisecond.
bool IsSpeedText(const std::string& text) {
  if (text == "Infi")
    return true;
  return !text.empty() && text.size() <= 4 && std::isdigit(static_cast<unsigned char>(text[0])) &&
         text.find_first_not_of("0123456789.E-") == std::string::npos;
}

// The block INN gets for kWanted, with its speed and banner as the row holds them.
std::vector<std::string> ExpectedBlock(const std::string& host, const ResultRow& row) {
  return {host + "     Speed" + *row[2] + " k/sec   post: Yes",
          *row[1],
          "        alt.test    120 to 119 articles",
          "        misc.test    7 to 6 articles",
          "        alt.test.empty    0 to -1 articles",
          "        alt.test.new    3 to 2 articles",
          " "};
}

TEST_F(InnScan, ReportsBannerPostingSpeedAndTheGroupsEstimatesByAddressAndName) {
  const std::vector<std::string> hosts = {"127.0.0.1", "::1", "localhost"};
  Scan(hosts);

  std::vector<std::string> expected;
  for (size_t i = 0; i < hosts.size(); ++i) {
    SCOPED_TRACE(hosts[i]);
    const ResultRow row = RowAt(i);
    ASSERT_EQ(row.size(), 4 + kWanted.size());
    EXPECT_EQ(row[0], hosts[i]);
    ASSERT_TRUE(row[1].has_value());
    EXPECT_TRUE(IsInnBanner(*row[1])) << *row[1];
    EXPECT_EQ(row[3], "Yes");
    ASSERT_TRUE(row[2].has_value());
    EXPECT_TRUE(IsSpeedText(*row[2])) << *row[2];
    EXPECT_EQ(row[4 + 3], std::nullopt);  // the missing group answered 411
    const auto block = ExpectedBlock(hosts[i], row);
    expected.insert(expected.end(), block.begin(), block.end());
  }
  EXPECT_EQ(window().searchServersPage.resultsList.Lines(), expected);
  EXPECT_EQ(window().searchServersPage.serverLogList.Lines(),
            (std::vector<std::string>{"127.0.0.1   found 3 newsgroups", "::1   found 3 newsgroups",
                                      "localhost   found 3 newsgroups"}));
  // A newsgroup line opens that server's group; the block's other lines the server.
  window().searchServersPage.OpenResultLine(2);
  window().searchServersPage.OpenResultLine(14 + 3);
  window().searchServersPage.OpenResultLine(14 + 6);
  EXPECT_EQ(fixture->ui.opened(),
            (std::vector<std::string>{"news://127.0.0.1/alt.test", "news://localhost/misc.test",
                                      "news://localhost"}));
  // Every server answered: pruning keeps them all.
  window().searchServersPage.pruneButton.click();
  EXPECT_EQ(window().findServersPage.serverListBox.Lines(), hosts);
}

TEST_F(InnScan, SavesTheResultListAndTheHtmlReport) {
  const std::vector<std::string> hosts = {"127.0.0.1", "localhost"};
  const std::vector<std::string> groups = {inn::kBusyGroup, inn::kMissingGroup, inn::kEmptyGroup};
  Scan(hosts, groups);
  ASSERT_EQ(window().searchServersPage.resultsList.Count(), 10);

  const std::string list_path = fixture->dir.File("testresult.txt");
  fixture->ui.AnswerNextDialog(list_path);
  window().saveSearchResultAction->trigger();
  std::string expected_list;
  for (const auto& line : window().searchServersPage.resultsList.Lines())
    expected_list += line + "\r\n";
  EXPECT_EQ(ReadBytes(list_path), expected_list);
  EXPECT_NE(expected_list.find("\r\n        alt.test    120 to 119 articles\r\n"),
            std::string::npos);

  const std::string report_path = fixture->dir.File("SearchResult.html");
  fixture->ui.AnswerNextDialog(report_path);
  window().searchServersPage.saveReportButton.click();
  std::string expected_report =
      "<html><head><title>Orvandel Search Result</title></head><body><blockquote>&nbsp;<center>"
      "<br><b><font face='Times New Roman,Times'><font size=+2>Orvandel v4 Search Result</font>"
      "</font></b> \r\n"
      "<p><hr NOSHADE WIDTH='100%'></center> \r\n";
  for (size_t i = 0; i < hosts.size(); ++i) {
    const ResultRow row = RowAt(i);
    const std::string& host = hosts[i];
    expected_report +=
        "<p><b>Server: </b><a href='news://" + host + "/'>" + host + "</a> \r\n" +
        "<br><b>Speed:</b>" + *row[2] + "k/s  \r\n" + "<br><b>Post: </b>Yes \r\n" +
        "<br><b>Banner:</b>" + *row[1] + " \r\n" +
        "<table BORDER COLS=2 WIDTH='70%' ><tr>  \r\n"
        "<td BGCOLOR='#3333FF'><b><font color='#FFFFFF'>News Groups</font></b></td>  \r\n"
        "<td BGCOLOR='#3333FF'><b><font color='#FFFFFF'>Estimate of Article count </font></b>"
        "</td></tr>  \r\n" +
        " <tr><td><a href='news://" + host + "/alt.test'>alt.test \r\n" +
        "</a></td><td>120 to 119</td></tr>\t\r\n" + " <tr><td><a href='news://" + host +
        "/alt.test.empty'>alt.test.empty \r\n" + "</a></td><td>0 to -1</td></tr>\t\r\n" +
        "</table> \r\n";
  }
  expected_report += "</body></html>";
  EXPECT_EQ(ReadBytes(report_path), expected_report);
  EXPECT_EQ(fixture->ui.opened(), std::vector<std::string>{report_path});
  EXPECT_TRUE(fixture->ui.messages().empty());
}

}  // namespace
}  // namespace orvandel::test_support
