// The Server Details window after a real scan of scripted servers on loopback: opened by its menu
// item and by Ctrl+D, sorted by each column, filtered as the user types, the check boxes and
// "groups to find", the matched servers saved as a server list file, the scan history's columns,
// and "Ban"/"Unban" writing the banned list of a real SQLite history.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QHeaderView>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "app/history/server_key.h"
#include "app/scan/ui/server_details_window.h"
#include "tests/scan/scan_fixture.h"
#include "tests/support/script_reply.h"

namespace orvandel::test_support {
namespace {

const std::vector<std::string> kGroups = {"alt.test", "comp.lang.c"};

// Server 0 lists its capabilities (POST among them) and carries 5 and 2 articles, its oldest of
// alt.test dated; 1 carries 3 of alt.test only; 2 wants a login (502); 3 greets with 201 (no
// posting) and carries 10 and 1.
std::vector<NntpScript> Scripts(const std::string& alpha_banner = "alpha news") {
  NntpScript alpha;
  alpha.greeting = FakeLine("200 " + alpha_banner);
  alpha.groups["alt.test"] = FakeLine("211 5 1 5 alt.test");
  alpha.groups["comp.lang.c"] = FakeLine("211 2 1 2 comp.lang.c");
  alpha = WithReply(alpha, "capabilities",
                    FakeLines({"101 Capability list:", "VERSION 2", "READER", "POST", "HDR",
                               "LIST ACTIVE", "."}));
  alpha = WithReply(alpha, "hdr",
                    FakeLines({"225 headers follow", "1 Tue, 22 Dec 2026 00:30:00 +0000", "."}));
  NntpScript beta;
  beta.greeting = FakeLine("200 beta news");
  beta.groups["alt.test"] = FakeLine("211 3 1 3 alt.test");
  NntpScript gamma;
  gamma.greeting = FakeLine("502 gamma wants a login");
  NntpScript delta;
  delta.greeting = FakeLine("201 delta news");
  delta.groups["alt.test"] = FakeLine("211 10 1 10 alt.test");
  delta.groups["comp.lang.c"] = FakeLine("211 1 7 7 comp.lang.c");
  return {alpha, beta, gamma, delta};
}

// The rows of the window's table, read as the user reads them.
struct DetailsScan {
  explicit DetailsScan(std::vector<NntpScript> scripts = Scripts()) : scan(std::move(scripts)) {
    // One connection at a time: server k is the fake server's connection k.
    scan.Prepare(LoopbackNames(4), kGroups, "5", "1");
    scan.window.show();
    QApplication::setActiveWindow(&scan.window);
  }

  ServerDetailsWindow& details() { return scan.page.serverDetailsWindow(); }
  ServerDetailsModel& model() { return details().model; }

  bool RunScan() {
    scan.Start();
    return scan.WaitStopped() && WaitHistoryRead();
  }
  bool WaitHistoryRead() {
    return WaitUntil([&] { return !details().ReadingHistory(); }, 20000);
  }

  std::vector<std::string> Shown() { return model().ShownEntries(); }

  int ColumnTitled(const std::string& title) {
    for (int c = 0; c < model().columnCount(); ++c) {
      if (model().headerData(c, Qt::Horizontal).toString().toStdString() == title)
        return c;
    }
    ADD_FAILURE() << "no column " << title;
    return 0;
  }
  // The text of `title`'s cell in the row of server `k`.
  std::string Cell(int k, const std::string& title) {
    const std::vector<std::string> shown = Shown();
    const auto at = std::find(shown.begin(), shown.end(), LoopbackName(k));
    if (at == shown.end())
      return "(not shown)";
    const QModelIndex index =
        model().index(static_cast<int>(at - shown.begin()), ColumnTitled(title));
    return model().data(index).toString().toStdString();
  }
  int RowOf(int k) {
    const std::vector<std::string> shown = Shown();
    return static_cast<int>(std::find(shown.begin(), shown.end(), LoopbackName(k)) - shown.begin());
  }

  // Clicks the header of `column`, as the user does.
  void ClickHeader(int column) {
    QTableView& table = details().detailsTable;
    table.scrollTo(model().index(0, column));
    QHeaderView& header = *table.horizontalHeader();
    const QPoint at(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                    header.height() / 2);
    ASSERT_EQ(header.logicalIndexAt(at), column);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, at);
  }

  ScanWindow scan;
};

std::vector<std::string> Names(std::initializer_list<int> servers) {
  std::vector<std::string> names;
  for (int k : servers)
    names.push_back(LoopbackName(k));
  return names;
}

// Whether `column` reads in order: its numbers (or, in a column of texts, its texts in any letter
// case) rising (falling when `descending`), and its empty cells after all the others.
::testing::AssertionResult InOrder(ServerDetailsModel& model, int column, bool descending) {
  bool empty_seen = false;
  QVariant previous;
  for (int row = 0; row < model.rowCount(); ++row) {
    const QModelIndex index = model.index(row, column);
    const QVariant number = model.data(index, ServerDetailsModel::kNumberRole);
    const QString text = model.data(index).toString();
    const QVariant key = number.isValid() ? number : QVariant(text.toLower());
    if (text.isEmpty()) {
      empty_seen = true;
      continue;
    }
    if (empty_seen)
      return ::testing::AssertionFailure() << "row " << row << " after an empty cell";
    if (previous.isValid()) {
      const auto order = QVariant::compare(previous, key);
      if (descending ? order < 0 : order > 0)
        return ::testing::AssertionFailure() << "row " << row << " out of order";
    }
    previous = key;
  }
  return ::testing::AssertionSuccess();
}

TEST(ServerDetailsWindow, AfterAScanSortsFiltersAndSavesTheMatchedServers) {
  DetailsScan d;
  ASSERT_TRUE(d.RunScan());
  // Ctrl+D on the Search Servers page opens the window.
  d.scan.window.ShowSearchServersPage();
  d.scan.page.startButton.setFocus();
  QTest::keySequence(&d.scan.page.startButton, QKeySequence("Ctrl+D"));
  ASSERT_TRUE(WaitUntil([&] { return d.details().isVisible(); }, 2000));
  ASSERT_TRUE(d.WaitHistoryRead());
  EXPECT_EQ(d.Shown(), Names({0, 1, 2, 3}));
  EXPECT_EQ(d.details().matchedLabel.text().toStdString(), "4 matched servers of 4");

  // What the probes found, as the row shows it.
  EXPECT_EQ(d.Cell(0, "Banner"), "alpha news");
  EXPECT_EQ(d.Cell(2, "Outcome"), "login required");
  EXPECT_EQ(d.Cell(0, "Posting"), "yes");
  EXPECT_EQ(d.Cell(3, "Posting"), "no");
  EXPECT_EQ(d.Cell(0, "Login"), "none needed");
  EXPECT_EQ(d.Cell(0, "Capabilities"), "VERSION 2, READER, POST, HDR, LIST ACTIVE");
  EXPECT_EQ(d.Cell(3, "comp.lang.c"), "1");
  EXPECT_EQ(d.Cell(1, "comp.lang.c"), "");
  EXPECT_EQ(d.Cell(0, "TLS"), "plain");
  EXPECT_FALSE(d.Cell(0, "Connect ms").empty());
  EXPECT_FALSE(d.Cell(0, "Speed").empty());
  const int64_t age = (d.model().details().rows()[0].reported_at - 1797899400) / 86400;
  EXPECT_EQ(d.Cell(0, "alt.test oldest (days)"), std::to_string(age));

  // Each column by its header: rising, then falling, the empty cells last either way.
  for (int column = 0; column < d.model().columnCount(); ++column) {
    SCOPED_TRACE(d.model().headerData(column, Qt::Horizontal).toString().toStdString());
    d.ClickHeader(column);
    EXPECT_EQ(d.details().sortColumnBox.currentIndex(), column + 1);
    EXPECT_TRUE(InOrder(d.model(), column, false));
    d.ClickHeader(column);
    EXPECT_TRUE(d.details().descendingBox.isChecked());
    EXPECT_TRUE(InOrder(d.model(), column, true));
  }
  // Numbers as numbers: 10 after 5; texts in any case; the server without alt.test last.
  d.details().detailsTable.sortByColumn(d.ColumnTitled("alt.test"), Qt::AscendingOrder);
  EXPECT_EQ(d.Shown(), Names({1, 0, 3, 2}));
  d.details().detailsTable.sortByColumn(d.ColumnTitled("Server"), Qt::AscendingOrder);
  EXPECT_EQ(d.Shown(), Names({3, 2, 1, 0}));  // "127.0.0.0001" < ... < "127.0.0.1"
  // The sort box from the keyboard: back to the order of the reports.
  d.details().sortColumnBox.setFocus();
  QTest::keyClick(&d.details().sortColumnBox, Qt::Key_Home);
  EXPECT_EQ(d.Shown(), Names({0, 1, 2, 3}));

  // Filtered as it is typed.
  d.details().filterField.setFocus();
  QTest::keyClick(&d.details().filterField, 'a');
  EXPECT_EQ(d.Shown(), Names({0, 1, 2, 3}));
  QTest::keyClick(&d.details().filterField, 'l');
  EXPECT_EQ(d.Shown(), Names({0}));  // "alpha news"
  d.details().filterField.clear();
  EXPECT_EQ(d.Shown(), Names({0, 1, 2, 3}));

  struct Box {
    QCheckBox* box;
    std::vector<std::string> shown;
  };
  const Box boxes[] = {{&d.details().answeredOnlyBox, Names({0, 1, 3})},
                       {&d.details().postingBox, Names({0, 1})},
                       {&d.details().noLoginBox, Names({0, 1, 3})}};
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.box->text().toStdString());
    b.box->click();
    EXPECT_EQ(d.Shown(), b.shown);
    b.box->click();
  }

  // Groups to find: alt.test >= 3 and comp.lang.c >= 1.
  ASSERT_EQ(d.details().minimumCountFields.size(), 2u);
  d.details().minimumCountFields[0]->setValue(3);
  EXPECT_EQ(d.Shown(), Names({0, 1, 3}));
  d.details().minimumCountFields[1]->setValue(1);
  EXPECT_EQ(d.Shown(), Names({0, 3}));
  EXPECT_EQ(d.details().matchedLabel.text().toStdString(), "2 matched servers of 4");

  const std::string saved = d.scan.fixture.dir.File("matched.txt");
  d.scan.fixture.ui.AnswerNextDialog(saved);
  d.details().saveMatchedButton.click();
  EXPECT_EQ(ReadBytes(saved), LoopbackName(0) + "\r\n" + LoopbackName(3) + "\r\n");
  ASSERT_FALSE(d.scan.fixture.ui.dialogs().empty());
  EXPECT_EQ(d.scan.fixture.ui.dialogs().back().title, "Save matched servers");
  EXPECT_EQ(d.scan.fixture.ui.dialogs().back().folder, d.scan.fixture.dir.path());
  EXPECT_EQ(d.details().statusLabel.text().toStdString(), "Saved 2 servers to matched.txt");
  // A cancelled dialog writes nothing.
  d.details().minimumCountFields[1]->setValue(0);
  d.details().saveMatchedButton.click();
  EXPECT_EQ(ReadBytes(saved), LoopbackName(0) + "\r\n" + LoopbackName(3) + "\r\n");
  // A folder that is not there: said, and the file saved before stays.
  const std::string nowhere = d.scan.fixture.dir.File("no-such-folder/matched.txt");
  d.scan.fixture.ui.AnswerNextDialog(nowhere);
  d.details().saveMatchedButton.click();
  ASSERT_EQ(d.scan.fixture.ui.messages().size(), 1u);
  EXPECT_EQ(d.scan.fixture.ui.messages()[0].rfind(
                "Could not save the matched servers to " + nowhere + ": ", 0),
            0u)
      << d.scan.fixture.ui.messages()[0];
  EXPECT_FALSE(Exists(nowhere));
  EXPECT_EQ(ReadBytes(saved), LoopbackName(0) + "\r\n" + LoopbackName(3) + "\r\n");
}

// The banned list's rows of the history at `path`, "key entry", in key order.
std::vector<std::string> BannedRows(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT key || ' ' || entry FROM banned ORDER BY key", -1, &statement,
                     nullptr);
  std::vector<std::string> rows;
  while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW)
    rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

TEST(ServerDetailsWindow, BanAndUnbanChangeTheHistorysBannedList) {
  DetailsScan d;
  ASSERT_TRUE(d.RunScan());
  d.scan.window.serverDetailsAction->trigger();
  ASSERT_TRUE(d.WaitHistoryRead());
  const std::string path = d.scan.fixture.dir.File("history.sqlite");
  const std::string key = HistoryKeyOf(LoopbackName(1));
  // Nothing selected: nothing changes.
  d.details().banButton.click();
  EXPECT_TRUE(BannedRows(path).empty());

  d.details().detailsTable.selectRow(d.RowOf(1));
  d.details().banButton.click();
  ASSERT_TRUE(d.WaitHistoryRead());  // the change is made off the GUI thread
  EXPECT_EQ(BannedRows(path), std::vector<std::string>{key + " " + LoopbackName(1)});
  EXPECT_EQ(d.details().statusLabel.text().toStdString(), "Banned 1 servers");
  // A ban matches the server in any form: every row of its host reads banned.
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(d.Cell(k, "Banned"), HistoryKeyOf(LoopbackName(k)) == key ? "banned" : "") << k;

  // Read anew from the file, as the next opening reads it.
  d.details().hide();
  d.scan.window.ShowServerDetails();
  ASSERT_TRUE(d.WaitHistoryRead());
  EXPECT_EQ(d.Cell(1, "Banned"), "banned");

  d.details().detailsTable.selectRow(d.RowOf(1));
  d.details().unbanButton.click();
  ASSERT_TRUE(d.WaitHistoryRead());
  EXPECT_EQ(d.details().statusLabel.text().toStdString(), "Unbanned 1 servers");
  EXPECT_TRUE(BannedRows(path).empty());
  EXPECT_EQ(d.Cell(1, "Banned"), "");
  EXPECT_TRUE(d.scan.fixture.ui.messages().empty());
}

TEST(ServerDetailsWindow, TheHistorysColumnsAfterTwoScansAndANewScanStartsAnew) {
  std::vector<NntpScript> scripts = Scripts();
  for (const NntpScript& second : Scripts("alpha news, new banner"))
    scripts.push_back(second);
  DetailsScan d(scripts);
  ASSERT_TRUE(d.RunScan());
  d.scan.window.ShowServerDetails();
  ASSERT_TRUE(d.WaitHistoryRead());
  EXPECT_EQ(d.Cell(0, "Answered"), "1 of 1");
  EXPECT_EQ(d.Cell(2, "Answered"), "0 of 1");
  EXPECT_FALSE(d.Cell(0, "First seen").empty());
  EXPECT_EQ(d.Cell(2, "Last answered"), "");
  EXPECT_EQ(d.Cell(0, "Changes"), "");

  // The window stays open: the second scan's end reads the history again.
  ASSERT_TRUE(d.RunScan());
  EXPECT_EQ(d.Cell(0, "Answered"), "2 of 2");
  EXPECT_EQ(d.Cell(2, "Answered"), "0 of 2");
  EXPECT_EQ(d.Cell(0, "Banner"), "alpha news, new banner");
  EXPECT_EQ(d.Cell(0, "Changes").rfind("banner", 0), 0u) << d.Cell(0, "Changes");
  EXPECT_EQ(d.Cell(0, "First seen"), d.Cell(1, "First seen"));

  // A new scan of one server: the table holds that scan alone.
  d.scan.Prepare({LoopbackName(0)}, {"alt.test"}, "5", "1");
  ASSERT_TRUE(d.RunScan());
  EXPECT_EQ(d.Shown(), Names({0}));
  EXPECT_EQ(d.details().minimumCountFields.size(), 1u);
  EXPECT_EQ(d.model().headerData(d.model().columnCount() - 6, Qt::Horizontal).toString(),
            "alt.test oldest (days)");
}

// Opening reads the history off the GUI thread while the columns are fitted and the window
// shown, not after: the reading has begun by the time the window shows.
TEST(ServerDetailsWindow, TheHistoryIsReadWhileTheWindowOpens) {
  DetailsScan d;
  ASSERT_TRUE(d.RunScan());
  struct ShowWatch : QObject {
    explicit ShowWatch(ServerDetailsWindow& window) : window(window) {
      window.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Show && !reading_at_show)
        reading_at_show = window.ReadingHistory();
      return false;
    }
    ServerDetailsWindow& window;
    std::optional<bool> reading_at_show;  // whether the history was being read as it showed
  } watch(d.details());
  d.scan.window.ShowServerDetails();
  ASSERT_TRUE(watch.reading_at_show.has_value());
  EXPECT_TRUE(*watch.reading_at_show);
  ASSERT_TRUE(d.WaitHistoryRead());
  EXPECT_EQ(d.Cell(0, "Answered"), "1 of 1");
}

TEST(ServerDetailsWindow, AHistoryThatCannotBeOpenedLeavesItsColumnsEmptyAndIsSaidOnce) {
  DetailsScan d;
  const std::string path = d.scan.fixture.dir.File("history.sqlite");
  const std::string junk(4096, 'x');
  WriteBytes(path, junk);
  ASSERT_TRUE(d.RunScan());
  d.scan.window.ShowServerDetails();
  ASSERT_TRUE(d.WaitHistoryRead());
  EXPECT_EQ(d.Shown(), Names({0, 1, 2, 3}));
  const std::string said = d.details().statusLabel.text().toStdString();
  EXPECT_EQ(said.rfind("No scan history: ", 0), 0u) << said;
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(d.Cell(k, "First seen"), "");
    EXPECT_EQ(d.Cell(k, "Answered"), "");
  }
  // Once: a later command's words are not overwritten by the same failure again.
  d.details().detailsTable.selectRow(d.RowOf(0));
  d.details().banButton.click();
  ASSERT_TRUE(d.WaitHistoryRead());
  ASSERT_EQ(d.scan.fixture.ui.messages().size(), 1u);
  EXPECT_EQ(d.scan.fixture.ui.messages()[0].rfind("Could not change the banned servers: ", 0), 0u);
  d.details().statusLabel.setText("something else");
  d.details().ReadHistory();
  ASSERT_TRUE(d.WaitHistoryRead());
  EXPECT_EQ(d.details().statusLabel.text().toStdString(), "something else");
  EXPECT_EQ(ReadBytes(path), junk);  // never rewritten
}

}  // namespace
}  // namespace orvandel::test_support
