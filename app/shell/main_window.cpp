#include "app/shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <exception>

#include "app/io/lines_file.h"
#include "app/servers/ui/article_finder_dialog.h"
#include "app/widgets/menu_keys.h"
#include "app/widgets/qt_interaction.h"
#include "app/widgets/widget_style.h"

namespace orvandel {

MainWindow::MainWindow(MainWindowOptions options)
    : data_dir_(options.data_dir),
      nntp_port_(options.nntp_port),
      settings_(options.settings),
      workers_(*options.threads),
      engine_(*options.threads),
      own_interaction_(options.interaction != nullptr ? nullptr
                                                      : std::make_unique<QtInteraction>(this)),
      interaction_(options.interaction != nullptr ? *options.interaction : *own_interaction_) {
  try {
    Build();
  } catch (const std::exception& error) {
    // Construction ends here; CreateAndShow still places and shows what was built.
    std::fprintf(stderr, "%s\n", error.what());
  }
}

MainWindow::~MainWindow() {
  // Workers and conversations write into the controls: they go before the controls do.
  workers_.QuitAll();
  engine_.End();  // every conversation ends while the pages it writes to exist
}

std::string MainWindow::DataFile(const std::string& name) const {
  if (data_dir_.empty() || data_dir_ == ".")
    return name;
  return data_dir_ + "/" + name;
}

void MainWindow::Build() {
  setVisible(true);
  BuildWindow();
  aboutPage.LoadLogo(DataFile("orvandel.jpg"));
  setVisible(true);
  RunStartUp();
}

void MainWindow::BuildWindow() {
  setWindowTitle("Orvandel 4.01");
  setFixedSize(620, 435);
  setFont(DefaultFont());
  SetColours(*this, QColor(Qt::black), QColor(Qt::black));

  BuildMenus();
  PlacePages();

  creditsLabel.setParent(this);
  creditsLabel.setText("Orvandel 4.01 - open news server search");
  creditsLabel.setGeometry(144, 407, 362, 25);
  // The layout's 64, 64, 168 reads 2.5:1 on black; the same blue lighter reads 5:1.
  SetColours(creditsLabel, QColor(112, 112, 216), QColor(Qt::black));
  creditsLabel.lower();
  // Children added to a window that is already visible must be shown explicitly.
  creditsLabel.setVisible(true);
  menuBar.setVisible(true);

  searchServersPage.setVisible(false);
  findServersPage.setVisible(true);
  defineNewsgroupsPage.setVisible(false);
  aboutPage.setVisible(false);
  WireMenus();
  menuBar.raise();
}

void MainWindow::BuildMenus() {
  menuBar.setParent(this);
  // Styled before it is placed: a new style lays the bar out anew.
  menu_keys_ = std::make_unique<MenuKeys>(
      *this, menuBar,
      std::vector<QMenu*>{&fileMenu, &openMenu, &saveMenu, &projectMenu, &helpMenu});
  menuBar.setGeometry(0, 0, 620, 20);
  menuBar.setNativeMenuBar(false);
  // The window's own colours are black on black; the menu bar and its menus keep the toolkit's.
  menuBar.setPalette(SystemPaletteForControl());
  menuBar.setAutoFillBackground(true);
  // Each caption's mnemonic (Alt+F, then a letter in the open menu) is underlined only while
  // the keys work the menus (MenuKeys); the shortcuts of the pages and commands show in them.
  openServerListAction = openMenu.addAction("&Server List");
  openServerListAction->setShortcut(QKeySequence::Open);
  saveServerListAction = saveMenu.addAction("&Server List");
  saveServerListAction->setShortcut(QKeySequence::Save);
  saveSearchResultAction = saveMenu.addAction("Search &Result");
  saveSearchResultAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  fileMenu.addMenu(&openMenu);
  fileMenu.addMenu(&saveMenu);
  fileMenu.addSeparator();
  exitAction = fileMenu.addAction("E&xit");
  exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  findServersAction = projectMenu.addAction("&Find Servers");
  findServersAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
  findServersInArticlesAction = projectMenu.addAction("Find Servers in &Articles...", this, [this] {
    FindServersInArticles(*this, findServersPage.serverList, interaction_, nntp_port_,
                          workers_.threads());
  });
  defineSearchAction = projectMenu.addAction("&Define Search");
  defineSearchAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
  projectMenu.addSeparator();
  searchServersAction = projectMenu.addAction("&Search Servers");
  searchServersAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_3));
  // A window beside the pages, so its key is a letter, not the pages' numbers.
  serverDetailsAction = projectMenu.addAction("Server De&tails");
  serverDetailsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  helpTopicsAction = helpMenu.addAction("&Help Topics");
  helpTopicsAction->setShortcuts({QKeySequence::HelpContents, QKeySequence(Qt::CTRL | Qt::Key_4)});
  aboutAction = helpMenu.addAction("&About");
  aboutAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_5));
  menuBar.addMenu(&fileMenu);
  menuBar.addMenu(&projectMenu);
  menuBar.addMenu(&helpMenu);
  fileMenu.setTitle("&File");
  openMenu.setTitle("&Open");
  saveMenu.setTitle("&Save");
  projectMenu.setTitle("&Project");
  helpMenu.setTitle("&Help");
  // A pop-up menu is a window of its own and inherits no font: it takes the menu bar's.
  for (QMenu* menu : {&fileMenu, &openMenu, &saveMenu, &projectMenu, &helpMenu}) {
    menu->setFont(DefaultFont());
    menu->setPalette(SystemPaletteForControl());
  }
}

void MainWindow::PlacePages() {
  // Pages in the order the window holds them; all full-size pages cover the credits line. Each
  // page builds its own controls and wires them; the window places it.
  PlacePage(searchServersPage, *this, {4, 22, 613, 411}, std::nullopt, SystemControlColour());
  PlacePage(findServersPage, *this, {3, 20, 612, 410}, QColor(235, 235, 255),
            SystemControlColour());
  PlacePage(defineNewsgroupsPage, *this, {4, 23, 612, 407}, QColor(192, 192, 216),
            SystemControlColour());
  aboutPage.setParent(this);
}

HelpPage& MainWindow::helpPage() {
  if (!help_page_) {
    help_page_ = std::make_unique<HelpPage>(settings_.home_page);
    help_page_->setParent(this);
    help_page_->setVisible(false);
    help_page_->stackUnder(&menuBar);  // the frontmost page, as if placed with the others
  }
  return *help_page_;
}

void MainWindow::WireMenus() {
  auto on_action = [this](QAction* action, auto command) {
    QObject::connect(action, &QAction::triggered, this, command);
  };
  on_action(openServerListAction, [this] { OpenServerList(); });
  on_action(saveServerListAction, [this] { findServersPage.SaveServerList(); });
  on_action(saveSearchResultAction, [this] { searchServersPage.SaveResultList(); });
  on_action(exitAction, [this] { Exit(); });
  on_action(findServersAction, [this] { ShowFindServersPage(); });
  on_action(defineSearchAction, [this] { ShowDefineSearchPage(); });
  on_action(searchServersAction, [this] { ShowSearchServersPage(); });
  on_action(serverDetailsAction, [this] { ShowServerDetails(); });
  on_action(helpTopicsAction, [this] { ShowHelpPage(); });
  on_action(aboutAction, [this] { ShowAboutPage(); });
}

void MainWindow::RunStartUp() {
  // A save cut short by a crash may have left its temporary file beside one of these.
  for (const char* name : {"groups.txt", "test.txt", "websites.txt", "servers.txt",
                           "testresult.txt", "SearchResult.html"})
    RemoveLeftOverTemporaries(DataFile(name));
  defineNewsgroupsPage.CheckMasterList();
  findServersPage.LoadWebAddresses();
  findServersPage.LoadServerList();
  defineNewsgroupsPage.LoadRequiredList();
}

void MainWindow::HideAllPages() {
  findServersPage.setVisible(false);
  defineNewsgroupsPage.setVisible(false);
  searchServersPage.setVisible(false);
  aboutPage.setVisible(false);
  if (help_page_)
    help_page_->setVisible(false);
}

void MainWindow::ShowPage(QWidget& page) {
  HideAllPages();
  page.setVisible(true);
}

void MainWindow::ShowFindServersPage() {
  ShowPage(findServersPage);
}
void MainWindow::ShowDefineSearchPage() {
  ShowPage(defineNewsgroupsPage);
}
void MainWindow::ShowSearchServersPage() {
  ShowPage(searchServersPage);
}
void MainWindow::ShowServerDetails() {
  searchServersPage.ShowServerDetails();
}
void MainWindow::ShowHelpPage() {
  ShowPage(helpPage());
}
void MainWindow::ShowAboutPage() {
  ShowPage(aboutPage);
}
void MainWindow::Exit() {
  // Changes of the server list not saved yet are settled first; "Cancel" keeps the window.
  if (!findServersPage.SettleUnsavedChanges())
    return;
  interaction_.EndProcess(0);
}
void MainWindow::OpenServerList() {
  if (findServersPage.OpenServerList())
    ShowFindServersPage();
}

void MainWindow::ShowMessage(const std::string& text) {
  interaction_.ShowMessage(text);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  Exit();
}

QPoint MainWindow::CentredPosition(QSize screen, QSize window) {
  int height = window.height();
  int width = window.width();
  if (height > screen.height())
    height = screen.height();
  if (width > screen.width())
    width = screen.width();
  return QPoint((screen.width() - width) / 2, (screen.height() - height) / 2);
}

std::unique_ptr<MainWindow> MainWindow::CreateAndShow(const std::vector<std::u16string>& /*args*/,
                                                      MainWindowOptions options) {
  auto window = std::make_unique<MainWindow>(std::move(options));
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
