// Writes a PNG of each page of the real window, started in the current folder, into the folder
// given as the first argument. Run by scripts/screenshot under Xvfb.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QStyleFactory>
#include <QThread>

#include <cstdio>

#include "app/groups/ui/update_groups_dialog.h"
#include "app/servers/ui/article_finder_dialog.h"
#include "app/shell/main_window.h"
#include "tests/support/gui_test.h"
#include "tests/support/word_search_driver.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  orvandel::testing::RecordingInteraction ui;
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
    orvandel::testing::Pump(300);
    const QString file = out + "/" + page.name + ".png";
    if (!window->grab().save(file))
      ++failures;
    std::printf("%s\n", file.toLocal8Bit().constData());
  }
  {  // the Update groups dialog, shown without running its modal loop
    orvandel::UpdateGroupsDialog dialog(*window, window->defineNewsgroupsPage.updateGroups);
    dialog.show();
    orvandel::testing::Pump(300);
    const QString file = out + "/update-groups.png";
    if (!dialog.grab().save(file))
      ++failures;
    std::printf("%s\n", file.toLocal8Bit().constData());
  }
  {  // the Find Servers in Articles dialog, shown without running its modal loop
    orvandel::ArticleFinderDialog dialog(*window, window->findServersPage.serverList, ui,
                                         options.nntp_port);
    dialog.show();
    orvandel::testing::Pump(300);
    const QString file = out + "/find-servers-in-articles.png";
    if (!dialog.grab().save(file))
      ++failures;
    std::printf("%s\n", file.toLocal8Bit().constData());
  }
  {  // groups.txt unpacked while the window runs, then a search: its matches, the hint gone
    orvandel::testing::WriteBytes(
        "groups.txt",
        "alt.comp.lang.learn.c-c++\r\ncomp.lang.c\r\ncomp.lang.c++\r\ncomp.lang.java.help\r\n"
        "comp.lang.python\r\ncomp.os.linux.misc\r\nde.comp.lang.java\r\nsci.lang\r\n");
    window->defineSearchAction->trigger();
    orvandel::DefineNewsgroupsPage& page = window->defineNewsgroupsPage;
    page.searchField.setText("comp lang");
    page.searchButton.click();
    orvandel::testing::WaitUntil([&] {
      const auto last = page.matchList.LineAt(page.matchList.Count() - 1);
      return last && *last == orvandel::testing::kFinishedSearching;
    });
    orvandel::testing::Pump(300);
    const QString file = out + "/define-newsgroup-list-unpacked-after-start.png";
    if (!window->grab().save(file))
      ++failures;
    std::printf("%s\n", file.toLocal8Bit().constData());
  }
  return failures == 0 ? 0 : 1;
}
