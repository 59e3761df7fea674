// The main window: composes the five pages (Search Servers, Find Servers, Define Newsgroup
// List, About, Help Topics) and the menus, and runs the start-up sequence.
//
// Each page owns its controls, its commands and the workers and conversations it starts; the
// window hands the pages what they share (the interaction, the worker set, the conversation
// engine, the server list, the required list) and switches between them. Widgets are touched
// only on the GUI thread; workers and the discovery's conversations write to the pages' ListBox
// and SyncLabel controls, whose lines and texts any thread may read and change.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base/settings.h"
#include "app/base/worker.h"
#include "app/groups/ui/define_newsgroups_page.h"
#include "app/net/shared_engine.h"
#include "app/scan/ui/search_servers_page.h"
#include "app/servers/ui/find_servers_page.h"
#include "app/shell/about_page.h"
#include "app/shell/help_page.h"
#include "app/widgets/interaction.h"
#include "app/widgets/menu_keys.h"

namespace orvandel {

// Where the window keeps its files and whom it asks; the defaults are the real program's.
struct MainWindowOptions {
  std::string data_dir = ".";          // folder of the data files
  uint16_t nntp_port = 119;            // port of every news server
  Interaction* interaction = nullptr;  // nullptr: the real dialogs and desktop
  Settings settings;                   // addresses the program opens or writes by default
  // What every thread of the window's workers and engine is made through; outlives the window.
  ThreadStarter* threads = &SystemThreads();
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Builds the window and runs the start-up sequence (loads the data files).
  // REQUIRES: a QApplication exists; called on its thread.
  explicit MainWindow(MainWindowOptions options = {});
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The application's entry: builds the window, centres it on the primary screen, shows the
  // Find Servers page and the window. The arguments are ignored. The returned window lives until
  // the process ends.
  static std::unique_ptr<MainWindow> CreateAndShow(const std::vector<std::u16string>& args,
                                                   MainWindowOptions options = {});

  // Where CreateAndShow puts a window of `window` size on a screen of `screen` size.
  static QPoint CentredPosition(QSize screen, QSize window);

  // ---- commands (GUI thread) ----
  void ShowFindServersPage();    // Project > Find Servers
  void ShowDefineSearchPage();   // Project > Define Search
  void ShowSearchServersPage();  // Project > Search Servers
  void ShowServerDetails();      // Project > Server Details: the last scan's table, a window
  void ShowHelpPage();           // Help > Help Topics
  void ShowAboutPage();          // Help > About
  // File > Exit, closing the window: ends the process, once changes of the server list not
  // saved yet are settled (SettleUnsavedChanges; "Cancel" keeps the window).
  void Exit();
  // File > Open > Server List: replaces the server list with a file's lines, then shows the
  // Find Servers page (when a file was chosen).
  void OpenServerList();
  // Hides every page.
  void HideAllPages();
  // Shows the modal message box with `text`; returns once "OK" has closed it.
  void ShowMessage(const std::string& text);

 private:
  // Members are built in the order declared, and each is handed only what is declared above
  // it, so nothing holds a reference to a part not built yet: first what every page shares
  // (the files' folder, the port, the addresses, the worker set, the engine, whom to ask), then
  // the pages in the order of what they hand on. The Find Servers page owns the server list and
  // its list box; the Define page, the required list; the Search Servers page, built last, the
  // scan's state, which registers as the server list's observer (ServerList::SetObserver), so the
  // list need not know it when built. Torn down in reverse: the scan goes before the list.
  const std::string data_dir_;  // folder of the data files
  const uint16_t nntp_port_;    // port of every news server
  const Settings settings_;     // default addresses
  WorkerSet workers_;           // every worker started, joined when the window goes
  // The scan's and the discovery's conversations; ended, with them, when the window goes.
  SharedEngine engine_;
  std::unique_ptr<Interaction> own_interaction_;  // the real one, when none was given
  Interaction& interaction_;                      // whom the window and its pages ask

 public:
  // ---- pages, in the order they are built (PlacePages stacks them) ----
  // The Find Servers page: its controls, the server list, the web-address list and the finder.
  FindServersPage findServersPage{interaction_, workers_, data_dir_, settings_};
  // The Define Newsgroup List page: its controls, the word search, the required list and the
  // Update groups dialog's parts; the discovery asks the servers of the server list box.
  DefineNewsgroupsPage defineNewsgroupsPage{
      interaction_, workers_,  engine_,  findServersPage.serverListBox,
      nntp_port_,   data_dir_, settings_};
  // The Search Servers page: its controls, the scan's state and its conversations; the scan
  // walks the server list and asks for the required list's groups.
  SearchServersPage searchServersPage{
      {interaction_, engine_, findServersPage.serverList, findServersPage.serverListBox,
       defineNewsgroupsPage.requiredList, findServersPage.finderStatusLabel},
      data_dir_,
      nntp_port_};

  // ---- menus and the credits line ----
  QMenuBar menuBar;
  QMenu fileMenu{"File"};
  QMenu openMenu{"Open"};  // File > Open
  QMenu saveMenu{"Save"};  // File > Save
  QMenu projectMenu{"Project"};
  QMenu helpMenu{"Help"};
  QAction* openServerListAction = nullptr;    // File > Open > Server List (owned by openMenu)
  QAction* saveServerListAction = nullptr;    // File > Save > Server List (owned by saveMenu)
  QAction* saveSearchResultAction = nullptr;  // File > Save > Search Result (owned by saveMenu)
  QAction* exitAction = nullptr;              // File > Exit (owned by fileMenu)
  QAction* findServersAction = nullptr;       // Project > Find Servers (owned by projectMenu)
  // Project > Find Servers in Articles... (owned by projectMenu)
  QAction* findServersInArticlesAction = nullptr;
  QAction* defineSearchAction = nullptr;   // Project > Define Search (owned by projectMenu)
  QAction* searchServersAction = nullptr;  // Project > Search Servers (owned by projectMenu)
  QAction* serverDetailsAction = nullptr;  // Project > Server Details (owned by projectMenu)
  QAction* helpTopicsAction = nullptr;     // Help > Help Topics (owned by helpMenu)
  QAction* aboutAction = nullptr;          // Help > About (owned by helpMenu)

  QLabel creditsLabel;  // credits line, behind all pages

  // ---- the About and Help Topics pages ----
  AboutPage aboutPage;
  // The Help Topics page, made when it is first shown or used (its text area and font cost the
  // start ~0.7 ms before the first paint, for a page the start does not show).
  HelpPage& helpPage();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  void BuildWindow();
  void BuildMenus();
  void PlacePages();
  void WireMenus();
  void RunStartUp();
  void ShowPage(QWidget& page);
  // Path of data file `name` in the data folder.
  std::string DataFile(const std::string& name) const;

  // The menus' keys and mnemonic cues; declared after the menus, so it goes before them.
  std::unique_ptr<MenuKeys> menu_keys_;
  std::unique_ptr<HelpPage> help_page_;  // made by helpPage(); null until then
};

}  // namespace orvandel
