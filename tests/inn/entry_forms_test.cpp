// The real INN server named as people write servers today: a servers.txt holding a bare IPv4
// address, a bare IPv6 address, [v6]:port, host:port, an nntps:// address and localhost:563,
// scanned through the real window (offscreen): banner, posting, speed and estimates for each, the
// certificate's verdict for the TLS ones, the newsreader's addresses of every result line, the
// exports, pruning, and the discovery of the new group through each form.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "tests/groups/discovery_support.h"
#include "tests/inn/inn_server.h"

namespace orvandel::test_support {
namespace {

using Lines = std::vector<std::string>;

const Lines kWanted = {inn::kBusyGroup, inn::kGappedGroup, inn::kEmptyGroup, inn::kMissingGroup,
                       inn::kNewGroup};

// An entry, the newsreader's address of its server, and whether it is spoken to inside TLS.
struct Form {
  std::string entry;
  std::string address;
  bool tls;
};

class InnEntryForms : public DiscoveryTest {
 protected:
  void SetUp() override { ORVANDEL_REQUIRE_INN(inn_server); }

  // Every form that reaches INN here; localhost:563 where INN has the standard TLS port too.
  std::vector<Form> Forms() const {
    const std::string plain = std::to_string(inn_server.plain_port());
    const std::string tls = std::to_string(inn_server.tls_port());
    std::vector<Form> forms = {
        {"127.0.0.1", "news://127.0.0.1", false},
        {"::1", "news://[::1]", false},
        {"[::1]:" + plain, "news://[::1]:" + plain, false},
        {"127.0.0.1:" + plain, "news://127.0.0.1:" + plain, false},
        {"nntps://127.0.0.1:" + tls, "snews://127.0.0.1:" + tls, true},
    };
    if (inn_server.serves(563))
      forms.push_back({"localhost:563", "snews://localhost:563", true});
    return forms;
  }

  // The window over a servers.txt of every form, its news port (of entries that name none) at
  // INN's plain port.
  MainWindow& OpenOnForms() {
    fixture = std::make_unique<WindowFixture>(inn_server.plain_port());
    std::string list;
    for (const Form& form : Forms())
      list += form.entry + "\r\n";
    WriteBytes(fixture->dir.File("servers.txt"), list);
    WriteBytes(fixture->dir.File("groups.txt"), "alt.test\r\nmisc.test\r\n");
    MainWindow& opened = fixture->Open();
    NoteThreads();
    return opened;
  }

  // Scans with one connection (servers in list order) and waits for "Stopped ".
  void Scan() {
    window().defineNewsgroupsPage.requiredList.Replace(kWanted);
    window().searchServersPage.timeoutField.setText("10");
    window().searchServersPage.connectionsField.setText("1");
    window().searchServersPage.startButton.click();
    ASSERT_TRUE(WaitUntil(
        [&] { return window().searchServersPage.scanStatusLabel.Text() == "Stopped "; }, 60000));
  }

  InnServer inn_server = ReadInnServer();
};

bool IsInnBanner(const std::string& banner) {
  const std::string start = inn::kBannerStart, end = inn::kBannerEnd;
  return banner.size() > start.size() + end.size() && banner.rfind(start, 0) == 0 &&
         banner.compare(banner.size() - end.size(), end.size(), end) == 0;
}

bool IsSpeedText(const std::string& text) {
  return text == "Infi" ||
         (!text.empty() && text.size() <= 4 && std::isdigit(static_cast<unsigned char>(text[0])) &&
          text.find_first_not_of("0123456789.E-") == std::string::npos);
}

TEST_F(InnEntryForms, ScansEveryFormWithItsVerdictAddressesExportsAndPruning) {
  OpenOnForms();
  Scan();
  const std::vector<Form> forms = Forms();
  const std::vector<ResultRow> rows = window().searchServersPage.state().Rows();
  ASSERT_EQ(rows.size(), forms.size());
  Lines expected_lines, expected_log;
  std::vector<std::pair<int, std::string>> addresses;  // results line, the address it opens
  for (size_t i = 0; i < forms.size(); ++i) {
    const Form& form = forms[i];
    SCOPED_TRACE(form.entry);
    const ResultRow& row = rows[i];
    ASSERT_EQ(row.size(), 4 + kWanted.size());
    EXPECT_EQ(row[0], form.entry);
    ASSERT_TRUE(row[1] && row[2]);
    EXPECT_TRUE(IsInnBanner(*row[1])) << *row[1];
    EXPECT_TRUE(IsSpeedText(*row[2])) << *row[2];
    EXPECT_EQ(row[3], "Yes");
    EXPECT_EQ(row[4], "120 to 119");
    EXPECT_EQ(row[5], "7 to 6");
    EXPECT_EQ(row[6], "0 to -1");
    EXPECT_EQ(row[7], std::nullopt);
    EXPECT_EQ(row[8], "3 to 2");
    const int head = static_cast<int>(expected_lines.size());
    expected_lines.insert(expected_lines.end(),
                          {form.entry + "     Speed" + *row[2] + " k/sec   post: Yes", *row[1]});
    ASSERT_EQ(row.tls.has_value(), form.tls);
    if (form.tls) {
      // INN's certificate is its own: the system's authorities do not vouch for it.
      const std::string host = form.entry.rfind("localhost", 0) == 0 ? "localhost" : "127.0.0.1";
      EXPECT_FALSE(row.tls->verified);
      EXPECT_EQ(row.tls->name, host);
      EXPECT_EQ(row.tls->problems, Lines{"self-signed"});
      EXPECT_EQ(row.tls->version.rfind("TLSv1.", 0), 0u) << row.tls->version;
      expected_lines.push_back(row.tls->version + ", certificate not verified for " + host +
                               ": self-signed");
    }
    expected_lines.insert(expected_lines.end(), {"        alt.test    120 to 119 articles",
                                                 "        misc.test    7 to 6 articles",
                                                 "        alt.test.empty    0 to -1 articles",
                                                 "        alt.test.new    3 to 2 articles", " "});
    expected_log.push_back(form.entry + "   found 3 newsgroups");
    const int groups = head + (form.tls ? 3 : 2);
    addresses.insert(addresses.end(), {{head, form.address},
                                       {groups, form.address + "/alt.test"},
                                       {groups + 3, form.address + "/alt.test.new"}});
  }
  EXPECT_EQ(window().searchServersPage.resultsList.Lines(), expected_lines);
  EXPECT_EQ(window().searchServersPage.serverLogList.Lines(), expected_log);

  // Activating a line and "Go to selection" open the same valid addresses.
  Lines expected_opened;
  for (const auto& [line, address] : addresses) {
    window().searchServersPage.OpenResultLine(line);
    window().searchServersPage.resultsList.Select(line);
    window().searchServersPage.goToSelectionButton.click();
    expected_opened.insert(expected_opened.end(), {address, address});
  }
  EXPECT_EQ(fixture->ui.opened(), expected_opened);

  // The text export is the results lines; the report names the verdict and links the addresses.
  const std::string list_path = File("testresult.txt");
  fixture->ui.AnswerNextDialog(list_path);
  window().saveSearchResultAction->trigger();
  std::string expected_text;
  for (const std::string& line : expected_lines)
    expected_text += line + "\r\n";
  EXPECT_EQ(ReadBytes(list_path), expected_text);
  const std::string report_path = File("SearchResult.html");
  fixture->ui.AnswerNextDialog(report_path);
  window().searchServersPage.saveReportButton.click();
  const std::string report = ReadBytes(report_path);
  for (const Form& form : forms) {
    SCOPED_TRACE(form.entry);
    EXPECT_NE(report.find("<p><b>Server: </b><a href='" + form.address + "/'>" + form.entry +
                          "</a> \r\n"),
              std::string::npos);
    EXPECT_NE(report.find(" <tr><td><a href='" + form.address + "/alt.test.new'>alt.test.new \r\n"),
              std::string::npos);
  }
  EXPECT_NE(report.find("<br><b>TLS:</b>" + rows[4].tls->version +
                        ", certificate not verified for 127.0.0.1: self-signed \r\n<table "),
            std::string::npos)
      << report;

  // Every server answered: pruning keeps every entry as written.
  window().searchServersPage.pruneButton.click();
  Lines entries;
  for (const Form& form : forms)
    entries.push_back(form.entry);
  EXPECT_EQ(window().findServersPage.serverListBox.Lines(), entries);
}

TEST_F(InnEntryForms, DiscoveryFindsTheNewGroupThroughEachForm) {
  MainWindow& w = OpenOnForms();
  const size_t count = Forms().size();
  InDialog([&](UpdateGroupsDialog& dialog) {
    w.defineNewsgroupsPage.updateGroups.daysField.setText("10");
    FindGroups(dialog, 30000);
    EXPECT_EQ(w.defineNewsgroupsPage.updateGroups.newGroupsList.Lines(),
              Lines(count, inn::kNewGroup));
    EXPECT_EQ(w.defineNewsgroupsPage.updateGroups.discoveryStatusLabel.Text(),
              "Servers left 0 Newsgroups found: " + std::to_string(count));
    Press(dialog, "Ok");
  });
}

}  // namespace
}  // namespace orvandel::test_support
