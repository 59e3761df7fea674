#include "app/shell/quorvane.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <exception>

#include "app/io/lines_file.h"
#include "app/servers/ui/article_finder_dialog.h"
#include "app/widgets/qt_interaction.h"
#include "app/widgets/widget_style.h"

namespace orvandel {

Quorvane::Quorvane(QuorvaneOptions options)
    : dataDir(options.data_dir),
      nntpPort(options.nntp_port),
      settings(options.settings),
      interaction_(options.interaction) {
  if (interaction_ == nullptr) {
    own_interaction_ = std::make_unique<QtInteraction>(this);
    interaction_ = own_interaction_.get();
  }
  try {
    Build();
  } catch (const std::exception& error) {
    // Construction ends here; CreateAndShow still places and shows what was built.
    std::fprintf(stderr, "%s\n", error.what());
  }
}

Quorvane::~Quorvane() {
  // Workers write into the controls: they go before the controls do.
  workers.QuitAll();
}

std::string Quorvane::DataFile(const std::string& name) const {
  if (dataDir.empty() || dataDir == ".")
    return name;
  return dataDir + "/" + name;
}

// ---- server table: scaffolding, issue 11 (app/servers/server_table.h) ----
void ReplaceServers(Quorvane& window, std::vector<std::string> hosts) {
  window.serverList.Replace(std::move(hosts));
}

bool RemoveServerAt(Quorvane& window, int index) {
  return window.serverList.RemoveAt(index);
}
// ---- end of server table ----

void Quorvane::Build() {
  setVisible(true);
  BuildWindow();
  aboutPage.LoadLogo(DataFile("orvandel.jpg"));
  setVisible(true);
  RunStartUp();
}

void Quorvane::BuildWindow() {
  setWindowTitle("Orvandel 4.01");
  setFixedSize(620, 435);
  setFont(DefaultFont());
  SetColours(*this, QColor(Qt::black), QColor(Qt::black));

  BuildMenus();
  // Pages in the order the window holds them; all full-size pages cover the credits line.
  BuildSearchServersPage();
  BuildFindServersPage();
  BuildDefineNewsgroupPage();
  aboutPage.setParent(this);
  helpPage.setParent(this);

  creditsLabel.setParent(this);
  creditsLabel.setText("Orvandel 4.01 - open news server search");
  creditsLabel.setGeometry(144, 407, 362, 25);
  SetColours(creditsLabel, QColor(64, 64, 168), QColor(Qt::black));
  creditsLabel.lower();
  // Children added to a window that is already visible must be shown explicitly.
  creditsLabel.setVisible(true);
  menuBar.setVisible(true);

  searchServersPage.setVisible(false);
  findServersPage.setVisible(true);
  defineNewsgroupsPage.setVisible(false);
  aboutPage.setVisible(false);
  helpPage.setVisible(false);
  WireControls();
  menuBar.raise();
}

void Quorvane::BuildMenus() {
  menuBar.setParent(this);
  menuBar.setGeometry(0, 0, 620, 20);
  menuBar.setNativeMenuBar(false);
  // The window's own colours are black on black; the menu bar keeps the toolkit's.
  QPalette toolkit = QApplication::palette();
  toolkit.setResolveMask(~QPalette::ResolveMask(0));  // every role its own, none inherited
  menuBar.setPalette(toolkit);
  menuBar.setAutoFillBackground(true);
  openServerListAction = openMenu.addAction("Server List");
  saveServerListAction = saveMenu.addAction("Server List");
  saveSearchResultAction = saveMenu.addAction("Search Result");
  fileMenu.addMenu(&openMenu);
  fileMenu.addMenu(&saveMenu);
  fileMenu.addSeparator();
  exitAction = fileMenu.addAction("Exit");
  findServersAction = projectMenu.addAction("Find Servers");
  projectMenu.addAction("Find Servers in Articles...", this, [this] {
    FindServersInArticles(*this, serverList, *interaction_, nntpPort);
  });
  defineSearchAction = projectMenu.addAction("Define Search");
  projectMenu.addSeparator();
  searchServersAction = projectMenu.addAction("Search Servers");
  helpTopicsAction = helpMenu.addAction("Help Topics");
  aboutAction = helpMenu.addAction("About");
  menuBar.addMenu(&fileMenu);
  menuBar.addMenu(&projectMenu);
  menuBar.addMenu(&helpMenu);
  // A pop-up menu is a window of its own and inherits no font: it takes the menu bar's.
  for (QMenu* menu : {&fileMenu, &openMenu, &saveMenu, &projectMenu, &helpMenu})
    menu->setFont(DefaultFont());
}

void Quorvane::BuildSearchServersPage() {
  // The page builds its own controls; the window places it among the pages.
  PlacePage(searchServersPage, *this, {4, 22, 613, 411}, std::nullopt, SystemControlColour());
}

void Quorvane::BuildFindServersPage() {
  // The page builds its own controls; the window places it among the pages.
  PlacePage(findServersPage, *this, {3, 20, 612, 410}, QColor(235, 235, 255),
            SystemControlColour());
}

void Quorvane::BuildDefineNewsgroupPage() {
  // The page builds its own controls; the window places it among the pages.
  PlacePage(defineNewsgroupsPage, *this, {4, 23, 612, 407}, QColor(192, 192, 216),
            SystemControlColour());
}

void Quorvane::WireControls() {
  auto on_action = [this](QAction* action, void (Quorvane::*handler)()) {
    QObject::connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  on_action(openServerListAction, &Quorvane::OpenServerList);
  QObject::connect(saveServerListAction, &QAction::triggered, this,
                   [this] { findServersPage.SaveServerList(); });
  on_action(saveSearchResultAction, &Quorvane::menuItem8_actionPerformed);
  on_action(exitAction, &Quorvane::Exit);
  on_action(findServersAction, &Quorvane::ShowFindServersPage);
  on_action(defineSearchAction, &Quorvane::ShowDefineSearchPage);
  on_action(searchServersAction, &Quorvane::ShowSearchServersPage);
  on_action(helpTopicsAction, &Quorvane::ShowHelpPage);
  on_action(aboutAction, &Quorvane::ShowAboutPage);

  // Find Servers page: the page wires its own controls.

  // Define Newsgroup List page: the page wires its own controls.

  // Search Servers page: the page wires its own controls; activating a server log line does
  // nothing.
}

void Quorvane::RunStartUp() {
  // A save cut short by a crash may have left its temporary file beside one of these.
  for (const char* name : {"groups.txt", "test.txt", "websites.txt", "servers.txt",
                           "testresult.txt", "SearchResult.html"})
    RemoveLeftOverTemporaries(DataFile(name));
  TestMasterList();
  LoadWebAddresses();
  LoadServerList();
  LoadRequiredList();
}

void Quorvane::HideAllPages() {
  findServersPage.setVisible(false);
  defineNewsgroupsPage.setVisible(false);
  searchServersPage.setVisible(false);
  aboutPage.setVisible(false);
  helpPage.setVisible(false);
}

void Quorvane::ShowPage(QWidget& page) {
  HideAllPages();
  page.setVisible(true);
}

QWidget* Quorvane::VisiblePage() {
  QWidget* const pages[] = {&findServersPage, &defineNewsgroupsPage, &searchServersPage, &aboutPage,
                            &helpPage};
  for (QWidget* page : pages) {
    if (page->isVisibleTo(this))
      return page;
  }
  return nullptr;
}

void Quorvane::ShowFindServersPage() {
  ShowPage(findServersPage);
}
void Quorvane::ShowDefineSearchPage() {
  ShowPage(defineNewsgroupsPage);
}
void Quorvane::ShowSearchServersPage() {
  ShowPage(searchServersPage);
}
void Quorvane::ShowHelpPage() {
  ShowPage(helpPage);
}
void Quorvane::ShowAboutPage() {
  ShowPage(aboutPage);
}
void Quorvane::Exit() {
  interaction_->EndProcess(0);
}
void Quorvane::OpenServerList() {
  if (findServersPage.OpenServerList())
    ShowFindServersPage();
}

void Quorvane::ShowMessage(const std::string& text) {
  interaction_->ShowMessage(text);
}

void Quorvane::closeEvent(QCloseEvent* event) {
  event->ignore();
  Exit();
}

QPoint Quorvane::CentredPosition(QSize screen, QSize window) {
  int height = window.height();
  int width = window.width();
  if (height > screen.height())
    height = screen.height();
  if (width > screen.width())
    width = screen.width();
  return QPoint((screen.width() - width) / 2, (screen.height() - height) / 2);
}

std::unique_ptr<Quorvane> Quorvane::CreateAndShow(const std::vector<std::u16string>& /*args*/,
                                                  QuorvaneOptions options) {
  auto window = std::make_unique<Quorvane>(std::move(options));
  QSize screen(1024, 768);
  if (QScreen* primary = QGuiApplication::primaryScreen())
    screen = primary->geometry().size();
  window->move(CentredPosition(screen, window->size()));
  window->setFixedSize(620, 435);
  window->ShowFindServersPage();
  window->show();
  return window;
}

}  // namespace orvandel
