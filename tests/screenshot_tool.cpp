// Writes a PNG of each page of the real window, started in the current folder, into the folder
// given as the first argument, under the palette the second names (fusion-light, dark or
// high-contrast; the toolkit's own when none is named). Run by scripts/screenshot under Xvfb.
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QThread>
#include <QToolTip>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/groups/ui/update_groups_dialog.h"
#include "app/scan/ui/server_details_window.h"
#include "app/servers/ui/article_finder_dialog.h"
#include "app/shell/main_window.h"
#include "tests/support/fake_nntp_server.h"
#include "tests/support/fake_nntps_server.h"
#include "tests/support/gui_test.h"
#include "tests/support/palettes.h"
#include "tests/support/word_search_driver.h"

// Drives one window through a fixed run of scenes, each of which shows something, lets the event
// loop settle and saves a grab. The scenes share the window and its state, so their order counts:
// the plain page pictures come before groups.txt is written, and later scenes replace the server
// list and the required groups left by earlier ones. Each scene keeps its dialogs and fake servers
// in its own block, so they are gone before the next begins. A save that fails is counted and the
// run goes on; the exit code is 0 when every picture was saved, 1 otherwise and 2 for bad
// arguments.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR [fusion-light|dark|high-contrast]\n", argv[0]);
    return 2;
  }
  // QApplication takes argc by reference and removes the options it knows, so the palette test
  // below sees only what is left: "out -platform offscreen dark" arrives as five arguments and
  // leaves three, with "dark" as argv[2].
  QApplication application(argc, argv);
  // Fusion paints from the application palette, which a native style may partly ignore, so the
  // colours chosen below show in full.
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  if (argc > 2) {
    bool known = false;
    for (const orvandel::test_support::NamedPalette& named :
         orvandel::test_support::TriedPalettes()) {
      if (named.name == argv[2]) {
        QApplication::setPalette(named.palette);
        known = true;
      }
    }
    // A mistyped name ends the run here, before any picture is written in the wrong colours.
    if (!known) {
      std::fprintf(stderr, "%s: no palette %s\n", argv[0], argv[2]);
      return 2;
    }
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  // Parent folders are made too, and a folder already there is no error. If it cannot be made, the
  // saves below fail and the exit code becomes 1.
  QDir().mkpath(out);
  // The options hand this over by pointer, so it is declared before the window: locals are
  // destroyed in reverse order, and it outlives `window`.
  orvandel::test_support::RecordingInteraction ui;
  orvandel::MainWindowOptions options;
  options.interaction = &ui;
  auto window = orvandel::MainWindow::CreateAndShow({}, options);
  struct Page {
    QAction* item;
    const char* name;
  } pages[] = {{window->findServersAction, "find-servers"},
               {window->defineSearchAction, "define-newsgroup-list"},
               {window->searchServersAction, "search-servers"},
               {window->helpTopicsAction, "help-topics"},
               {window->aboutAction, "about"}};
  int failures = 0;
  for (const auto& page : pages) {
    page.item->trigger();
    // Triggering the action only switches the page; layout and painting may still be queued as
    // events, and have to run before the grab.
    orvandel::test_support::Pump(300);
    const QString file = out + "/" + page.name + ".png";
    if (!window->grab().save(file))
      ++failures;
    std::printf("%s\n", file.toLocal8Bit().constData());
  }
  {  // the Update groups dialog, shown without running its modal loop
    orvandel::UpdateGroupsDialog dialog(*window, window->defineNewsgroupsPage.updateGroups);
    // show() returns at once where exec() would block until someone closed the dialog. The end of
    // the block destroys it, so it cannot cover later pictures.
    dialog.show();
    orvandel::test_support::Pump(300);
    const QString file = out + "/update-groups.png";
    if (!dialog.grab().save(file))
      ++failures;
    std::printf("%s\n", file.toLocal8Bit().constData());
  }
  {  // the Find Servers in Articles dialog, shown without running its modal loop
    orvandel::ArticleFinderDialog dialog(*window, window->findServersPage.serverList, ui,
                                         options.nntp_port);
    dialog.show();
    orvandel::test_support::Pump(300);
    const QString file = out + "/find-servers-in-articles.png";
    if (!dialog.grab().save(file))
      ++failures;
    std::printf("%s\n", file.toLocal8Bit().constData());
  }
  {  // groups.txt unpacked while the window runs, then a search: its matches, the hint gone
    // The relative name puts the file in the current folder, the one the window was started in.
    orvandel::test_support::WriteBytes(
        "groups.txt",
        "alt.comp.lang.learn.c-c++\r\ncomp.lang.c\r\ncomp.lang.c++\r\ncomp.lang.java.help\r\n"
        "comp.lang.python\r\ncomp.os.linux.misc\r\nde.comp.lang.java\r\nsci.lang\r\n");
    window->defineSearchAction->trigger();
    orvandel::DefineNewsgroupsPage& page = window->defineNewsgroupsPage;
    page.searchField.setText("comp lang");
    page.searchButton.click();
    // The search is over once its closing line is the last in the list. While the list is empty
    // this asks for line -1, so the result is tested before it is dereferenced.
    orvandel::test_support::WaitUntil([&] {
      const auto last = page.matchList.LineAt(page.matchList.Count() - 1);
      return last && *last == orvandel::test_support::kFinishedSearching;
    });
    orvandel::test_support::Pump(300);
    const QString file = out + "/define-newsgroup-list-unpacked-after-start.png";
    if (!window->grab().save(file))
      ++failures;
    std::printf("%s\n", file.toLocal8Bit().constData());
  }
  {  // a scan of a plain and a TLS server whose greetings are wider than the lists: the rows as
     // they come, the results and the log scrolled to their ends, and a cut banner in its tooltip
    const std::vector<std::string> groups = {"alt.test", "comp.lang.c"};
    orvandel::test_support::NntpScript plain;
    plain.greeting = orvandel::test_support::FakeLine(
        "200 inn-peer.test InterNetNews NNRP server INN 2.7.1 ready "
        "(posting ok)");
    orvandel::test_support::NntpsScript tls;
    tls.greeting = "200 news.tls-peer.test NNRP server ready, TLS from the first byte (posting ok)";
    for (const std::string& group : groups) {
      // A GROUP reply gives count, first and last number. The count may be below the span: 1000 to
      // 2622 covers 1623 numbers, of which 1500 are said to exist.
      plain.groups[group] = orvandel::test_support::FakeLine("211 1500 1000 2622 " + group);
      tls.groups[group] = "211 800 200 1000 " + group;
    }
    // Both servers must be running before their ports can go into the server list, and stay alive
    // until the block ends, past the scan.
    orvandel::test_support::FakeNntpServer plain_server(plain);
    orvandel::test_support::FakeNntpsServer tls_server(tls);
    window->findServersPage.serverList.Replace(
        {"127.0.0.1:" + std::to_string(plain_server.port()),
         "nntps://127.0.0.1:" + std::to_string(tls_server.port())});
    window->defineNewsgroupsPage.requiredList.Replace(groups);
    window->searchServersAction->trigger();
    orvandel::SearchServersPage& page = window->searchServersPage;
    page.timeoutField.setText("5");
    page.startButton.click();
    // The trailing space is part of the label's text; without it the comparison would never hold.
    orvandel::test_support::WaitUntil([&] { return page.scanStatusLabel.Text() == "Stopped "; },
                                      20000);
    orvandel::test_support::Pump(300);
    const auto save = [&](const QPixmap& picture, const char* name) {
      const QString file = out + "/" + name;
      if (!picture.save(file))
        ++failures;
      std::printf("%s\n", file.toLocal8Bit().constData());
    };
    save(window->grab(), "search-servers-wide-rows.png");
    for (orvandel::ListBox* list : {&page.resultsList, &page.serverLogList})
      list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    orvandel::test_support::Pump(300);
    save(window->grab(), "search-servers-wide-rows-scrolled.png");
    // The tooltip is a window of its own: the screen shows it over the main window.
    for (orvandel::ListBox* list : {&page.resultsList, &page.serverLogList})
      list->horizontalScrollBar()->setValue(0);
    const std::vector<std::string> results = page.resultsList.Lines();
    int banner = 0;
    // The bound is checked before the row is read, so the index stays valid. If no row has the
    // text, `banner` stops at the last one; for an empty list it stays 0.
    while (banner + 1 < static_cast<int>(results.size()) &&
           results[static_cast<size_t>(banner)].find("InterNetNews") == std::string::npos)
      ++banner;
    orvandel::test_support::Pump(100);
    QWidget& rows = *page.resultsList.viewport();
    // The middle of the banner's row, in viewport coordinates: for row 2 and a row height of 20, y
    // is 2 * 20 + 10 = 50. This holds while the list is scrolled to its top.
    const QPoint at(60, banner * page.resultsList.RowHeight() + page.resultsList.RowHeight() / 2);
    // No mouse hovers here, so the event is made by hand and sent to the viewport, which is where
    // an item view receives its tooltip events.
    QHelpEvent help(QEvent::ToolTip, at, rows.mapToGlobal(at));
    QApplication::sendEvent(&rows, &help);
    orvandel::test_support::Pump(500);
    // Grows the main window's rectangle to take in the tooltip, which may reach past its edge.
    // Qt's tooltip class is private, so it is recognised as a visible top-level QLabel; the 8
    // extra pixels leave a margin to its right and below.
    QRect shown = window->frameGeometry();
    for (QWidget* tip : QApplication::topLevelWidgets()) {
      if (tip->inherits("QLabel") && tip->isVisible())
        shown |= tip->frameGeometry().adjusted(0, 0, 8, 8);
    }
    save(window->screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height()),
         "search-servers-wide-rows-tooltip.png");
    // Otherwise the tooltip could linger into the next scene.
    QToolTip::hideText();
  }
  {  // the Server Details window after two scans of five servers: a TLS server whose certificate
     // does not verify, one that lists its capabilities, one that wants a login, one without
     // posting and one that carries one newsgroup; then the servers matching alt.test >= 3 and
     // comp.lang.c >= 1
    using orvandel::test_support::FakeLine;
    using orvandel::test_support::FakeLines;
    const std::vector<std::string> groups = {"alt.test", "comp.lang.c"};
    orvandel::test_support::NntpScript listing;
    listing.greeting = FakeLine("200 news.listing.test InterNetNews NNRP server INN 2.7.1 ready");
    listing.groups["alt.test"] = FakeLine("211 4200 1000 5199 alt.test");
    listing.groups["comp.lang.c"] = FakeLine("211 38 1 38 comp.lang.c");
    // Matches by prefix, so arguments after the keyword do not matter, and gives no reply of its
    // own to any other line.
    listing.custom =
        [](const std::string& line) -> std::optional<orvandel::test_support::FakeReply> {
      if (line.rfind("capabilities", 0) == 0 || line.rfind("CAPABILITIES", 0) == 0)
        return FakeLines({"101 Capability list:", "VERSION 2", "IMPLEMENTATION INN 2.7.1", "READER",
                          "POST", "AUTHINFO USER", "HDR", "OVER", "LIST ACTIVE COUNTS", "STARTTLS",
                          "COMPRESS DEFLATE", "."});
      // The date of the current article (the group's first, 1000, as GROUP made it current).
      if (line.rfind("hdr Date", 0) == 0 || line.rfind("HDR Date", 0) == 0)
        return FakeLines({"225 headers follow", "1000 Mon, 02 Nov 2026 09:15:00 +0000", "."});
      return std::nullopt;
    };
    orvandel::test_support::NntpScript login;
    login.greeting = FakeLine("502 news.members.test: a login is needed");
    orvandel::test_support::NntpScript readonly;
    readonly.greeting = FakeLine("201 news.readonly.test ready (no posting)");
    readonly.groups["alt.test"] = FakeLine("211 12 1 12 alt.test");
    readonly.groups["comp.lang.c"] = FakeLine("211 3 5 7 comp.lang.c");
    orvandel::test_support::NntpScript small;
    small.greeting = FakeLine("200 news.small.test ready");
    small.groups["alt.test"] = FakeLine("211 2 1 2 alt.test");
    orvandel::test_support::NntpsScript tls;
    tls.greeting = "200 news.tls.test ready";
    tls.groups["alt.test"] = "211 800 200 1000 alt.test";
    tls.groups["comp.lang.c"] = "211 150 10 160 comp.lang.c";
    // The scripts go to connections in this order, which must be the order of the plain entries in
    // the server list below.
    orvandel::test_support::FakeNntpServer plain_servers({listing, login, readonly, small});
    orvandel::test_support::FakeNntpsServer tls_server(tls);
    const std::string port = std::to_string(plain_servers.port());
    window->findServersPage.serverList.Replace(
        {"127.0.0.1:" + port, "127.0.0.01:" + port, "127.0.0.001:" + port, "127.0.0.0001:" + port,
         "nntps://127.0.0.1:" + std::to_string(tls_server.port())});
    window->defineNewsgroupsPage.requiredList.Replace(groups);
    window->searchServersAction->trigger();
    orvandel::SearchServersPage& page = window->searchServersPage;
    page.timeoutField.setText("5");
    // One connection at a time keeps the servers asked in list order; with more, entries could be
    // met by each other's scripts.
    page.connectionsField.setText("1");
    orvandel::ServerDetailsWindow& details = page.serverDetailsWindow();
    for (int scan = 0; scan < 2; ++scan) {
      page.startButton.click();
      // The label still reads "Stopped " from the scan before, so this wait relies on the click
      // having replaced that text.
      orvandel::test_support::WaitUntil([&] { return page.scanStatusLabel.Text() == "Stopped "; },
                                        20000);
      orvandel::test_support::Pump(300);
    }
    window->serverDetailsAction->trigger();
    // The history is read off the GUI thread. Waiting for it lets FitColumns measure the history
    // columns with their text in them.
    orvandel::test_support::WaitUntil([&] { return !details.ReadingHistory(); }, 20000);
    details.resize(1500, 420);
    details.FitColumns();
    details.detailsTable.selectRow(0);
    orvandel::test_support::Pump(300);
    const auto save = [&](const char* name) {
      const QString file = out + "/" + name;
      if (!details.grab().save(file))
        ++failures;
      std::printf("%s\n", file.toLocal8Bit().constData());
    };
    save("server-details.png");
    // The fields follow the order of the required groups. `listing` (4200 and 38), `tls` (800 and
    // 150) and `readonly` (12 and 3) stay; `small` has only 2 of alt.test and `login` reports no
    // groups, so both drop out.
    details.minimumCountFields[0]->setValue(3);
    details.minimumCountFields[1]->setValue(1);
    // The column is given by position, so a column added to the model before alt.test would shift
    // this number. Descending order puts 4200 first, then 800, then 12.
    details.detailsTable.sortByColumn(10, Qt::DescendingOrder);  // alt.test, most first
    orvandel::test_support::Pump(300);
    save("server-details-matched.png");
    // The newsgroups' and the history's columns, at the table's right end.
    details.detailsTable.horizontalScrollBar()->setValue(
        details.detailsTable.horizontalScrollBar()->maximum());
    orvandel::test_support::Pump(300);
    save("server-details-matched-scrolled.png");
    details.hide();
  }
  return failures == 0 ? 0 : 1;
}
