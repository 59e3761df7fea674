// The main window: every control of the five pages, the menus, and the state that pages and
// workers share.
//
// Widgets are touched only on the GUI thread. Workers reach the window through the thread-safe
// fields below and through the ListBox and SyncLabel controls, whose lines and texts they may
// read and change from their own threads.
//
// The handlers of each subsystem are defined in that subsystem's folder (app/servers,
// app/groups, app/scan); this folder holds the window, its pages, the page switching, the
// message box and the start-up sequence.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/base/settings.h"
#include "app/base/worker.h"
#include "app/groups/ui/define_newsgroups_page.h"
#include "app/groups/ui/discovery.h"
#include "app/groups/ui/update_groups_dialog.h"
#include "app/groups/ui/word_search.h"
#include "app/scan/ui/scan_state.h"
#include "app/scan/ui/search_servers_page.h"
#include "app/servers/server_table.h"
#include "app/servers/ui/find_servers_page.h"
#include "app/servers/ui/server_list.h"
#include "app/shell/about_page.h"
#include "app/shell/help_page.h"
#include "app/widgets/interaction.h"
#include "app/widgets/list_box.h"
#include "app/widgets/sync_label.h"

namespace orvandel {

class ServerFinder;

// Where the window keeps its files and whom it asks; the defaults are the real program's.
struct QuorvaneOptions {
  std::string data_dir = ".";          // folder of the data files
  uint16_t nntp_port = 119;            // port of every news server
  Interaction* interaction = nullptr;  // nullptr: the real dialogs and desktop
  Settings settings;                   // addresses the program opens or writes by default
};

class Quorvane : public QWidget {
  Q_OBJECT

 public:
  // Builds the window and runs the start-up sequence (loads the data files).
  // REQUIRES: a QApplication exists; called on its thread.
  explicit Quorvane(QuorvaneOptions options = {});
  ~Quorvane() override;
  Quorvane(const Quorvane&) = delete;
  Quorvane& operator=(const Quorvane&) = delete;

  // The application's entry: builds the window, centres it on the primary screen, shows the
  // Find Servers page and the window. The arguments are ignored. The returned window lives until
  // the process ends.
  static std::unique_ptr<Quorvane> CreateAndShow(const std::vector<std::u16string>& args,
                                                 QuorvaneOptions options = {});
  // Scaffolding, issue 11: the old name of CreateAndShow.
  static std::unique_ptr<Quorvane> main(const std::vector<std::u16string>& args,
                                        QuorvaneOptions options = {}) {
    return CreateAndShow(args, std::move(options));
  }

  // Where CreateAndShow puts a window of `window` size on a screen of `screen` size.
  static QPoint CentredPosition(QSize screen, QSize window);

  // Hides every page.
  void HideAllPages();
  // Shows the modal message box with `text`; returns once "OK" has closed it.
  void ShowMessage(const std::string& text);
  // Scaffolding, issue 11: the old names of HideAllPages and ShowMessage.
  void Hide() { HideAllPages(); }
  void popup(const std::string& text) { ShowMessage(text); }

  // Path of data file `name` in the data folder.
  std::string DataFile(const std::string& name) const;

  // ================= shared state =================
  // ---- server table ----
  // Scaffolding, issue 11: the Find Servers page's server list (the page is declared below).
  ServerList& serverList = findServersPage.serverList;

  // Scaffolding, issue 11: `m.load()` for code not yet moved to serverList.Count().
  struct CountAlias {
    int32_t load() const { return list.Count(); }
    const ServerList& list;  // the list counted
  } m{serverList};
  // ---- other workers ----
  std::weak_ptr<ServerFinder>& fd = findServersPage.fd;  // scaffolding, issue 11
  // ---- settings ----
  const std::string dataDir;  // folder of the data files
  const uint16_t nntpPort;    // port of every news server
  const Settings settings;    // default addresses
  WorkerSet workers;          // every worker started, joined when the window goes

  // ---- scan state (before the Find Servers page, whose server list tells it of its changes) ----
  // The Search Servers page: its controls, the scan's state and its probe workers.
  SearchServersPage searchServersPage{
      {interaction_, workers, findServersPage.serverList, findServersPage.serverListBox,
       defineNewsgroupsPage.requiredList, findServersPage.finderStatusLabel},
      dataDir,
      nntpPort};
  // Scaffolding, issue 11: the scan's state under its old name.
  ScanState& scanState = searchServersPage.state();
  // Scaffolding, issue 11: `halt.load()` for code not yet moved to scanState.Halted().
  struct HaltAlias {
    bool load() const { return state.Halted(); }
    const ScanState& state;  // the scan asked
  } halt{scanState};
  // ---- end of scan state ----

  // ---- state added by the server-list subsystem (app/servers) ----
  // The Find Servers page: its controls, the server list, the web-address list and the finder.
  FindServersPage findServersPage{interaction_, workers, searchServersPage.state(), dataDir,
                                  settings};
  StatusSink& finderStatus = findServersPage.finderStatusLabel;  // scaffolding, issue 11

  // ---- end of server-list additions ----

  // ---- state added by the newsgroup subsystem (app/groups) ----
  // The Define Newsgroup List page: its controls, the word search and the required list.
  // The Define Newsgroup List page: its controls, the word search, the required list and the
  // Update groups dialog's parts; the discovery asks the servers of the server list box.
  DefineNewsgroupsPage defineNewsgroupsPage{interaction_, workers, findServersPage.serverListBox,
                                            nntpPort,     dataDir, settings};
  // Scaffolding, issue 11: the old names of the page's word search and of the Update groups
  // dialog's parts.
  WordSearch& wordSearch = defineNewsgroupsPage.wordSearch;
  QLineEdit& days = defineNewsgroupsPage.updateGroups.daysField;
  QLineEdit& sec = defineNewsgroupsPage.updateGroups.timeoutField;
  QLineEdit& thread = defineNewsgroupsPage.updateGroups.connectionsField;
  ListBox& groups = defineNewsgroupsPage.updateGroups.newGroupsList;
  SyncLabel& mes = defineNewsgroupsPage.updateGroups.discoveryStatusLabel;
  Discovery& discovery = defineNewsgroupsPage.updateGroups.discovery;

  // ---- end of newsgroup additions ----

  // ---- state added by the scan subsystem (app/scan) ----
  // (the probe workers are the Search Servers page's)
  // ---- end of scan additions ----

  // ================= controls =================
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
  QAction* defineSearchAction = nullptr;      // Project > Define Search (owned by projectMenu)
  QAction* searchServersAction = nullptr;     // Project > Search Servers (owned by projectMenu)
  QAction* helpTopicsAction = nullptr;        // Help > Help Topics (owned by helpMenu)
  QAction* aboutAction = nullptr;             // Help > About (owned by helpMenu)

  QLabel creditsLabel;  // credits line, behind all pages

  // The menus' and the credits line's old names, until their last users move (scaffolding,
  // issue 11).
  QMenuBar& menuBar1 = menuBar;
  QMenu& menu1 = fileMenu;
  QMenu& menu4 = openMenu;
  QMenu& menu5 = saveMenu;
  QMenu& menu2 = projectMenu;
  QMenu& menu3 = helpMenu;
  QAction*& menuItem5 = openServerListAction;
  QAction*& menuItem6 = saveServerListAction;
  QAction*& menuItem8 = saveSearchResultAction;
  QAction*& menuItem10 = exitAction;
  QAction*& menuItem1 = findServersAction;
  QAction*& menuItem2 = defineSearchAction;
  QAction*& menuItem3 = searchServersAction;
  QAction*& menuItem7 = helpTopicsAction;
  QAction*& menuItem9 = aboutAction;
  QLabel& label15 = creditsLabel;

  // Search Servers page: scaffolding, issue 11, the old names of searchServersPage's controls.
  QWidget& panel3 = searchServersPage;
  QLabel& label28 = searchServersPage.titleLabel;
  QLabel& label16 = searchServersPage.serverLogCaption;
  QLabel& label20 = searchServersPage.resultsCaption;
  QLabel& label31 = searchServersPage.timeoutCaption;
  QLabel& label32 = searchServersPage.connectionsCaption;
  ListBox& list6 = searchServersPage.serverLogList;
  ListBox& list1 = searchServersPage.resultsList;
  QPushButton& button10 = searchServersPage.startButton;
  QPushButton& button11 = searchServersPage.stopButton;
  QPushButton& button16 = searchServersPage.clearButton;
  QPushButton& button9 = searchServersPage.pruneButton;
  QPushButton& button8 = searchServersPage.goToSelectionButton;
  QPushButton& button19 = searchServersPage.saveReportButton;
  QLineEdit& textField6 = searchServersPage.timeoutField;
  QLineEdit& textField7 = searchServersPage.connectionsField;
  SyncLabel& label29 = searchServersPage.scanStatusLabel;

  // Find Servers page: scaffolding, issue 11, the old names of findServersPage's controls.
  QWidget& panel1 = findServersPage;
  QLabel& label6 = findServersPage.titleLabel;
  QLabel& label5 = findServersPage.webAddressHint;
  QLabel& label34 = findServersPage.addServerCaption;
  QLabel& label17 = findServersPage.webAddressesCaption;
  QLabel& label7 = findServersPage.serverListCaption;
  QLineEdit& textField3 = findServersPage.webAddressField;
  QLineEdit& textField8 = findServersPage.serverField;
  QPushButton& button1 = findServersPage.addWebAddressButton;
  QPushButton& button23 = findServersPage.addServerButton;
  QPushButton& button12 = findServersPage.searchPageButton;
  QPushButton& button17 = findServersPage.stopSearchButton;
  QPushButton& button7 = findServersPage.removeWebAddressButton;
  QPushButton& buttonA = findServersPage.visitWebAddressButton;
  QPushButton& button13 = findServersPage.clearServersButton;
  QPushButton& button24 = findServersPage.deleteServerButton;
  QPushButton& buttonB = findServersPage.saveServersButton;
  ListBox& list2 = findServersPage.webAddressList;
  ListBox& list4 = findServersPage.serverListBox;
  SyncLabel& label23 = findServersPage.finderStatusLabel;

  // Define Newsgroup List page: scaffolding, issue 11, the old names of defineNewsgroupsPage's
  // controls.
  QWidget& panel2 = defineNewsgroupsPage;
  QLabel& label18 = defineNewsgroupsPage.titleLabel;
  QLabel& label1 = defineNewsgroupsPage.searchCaption;
  QLabel& label2 = defineNewsgroupsPage.groupFieldCaption;
  QLabel& label33 = defineNewsgroupsPage.matchListCaption;
  QLabel& label3 = defineNewsgroupsPage.requiredListCaption;
  QLineEdit& textField1 = defineNewsgroupsPage.searchField;
  QLineEdit& textField2 = defineNewsgroupsPage.groupField;
  QPushButton& button15 = defineNewsgroupsPage.searchButton;
  QPushButton& button6 = defineNewsgroupsPage.submitGroupButton;
  QPushButton& button20 = defineNewsgroupsPage.updateGroupsButton;
  QPushButton& button21 = defineNewsgroupsPage.stopSearchButton;
  QPushButton& button2 = defineNewsgroupsPage.addMatchButton;
  QPushButton& button3 = defineNewsgroupsPage.deleteRequiredButton;
  QPushButton& button4 = defineNewsgroupsPage.moveUpButton;
  QPushButton& button5 = defineNewsgroupsPage.moveDownButton;
  QPushButton& button22 = defineNewsgroupsPage.clearRequiredButton;
  ListBox& list7 = defineNewsgroupsPage.matchList;
  ListBox& list5 = defineNewsgroupsPage.requiredList;
  QWidget& panel7 = defineNewsgroupsPage.downloadHintPanel;
  QLabel& label24 = defineNewsgroupsPage.hintSearchLabel;
  QLabel& label25 = defineNewsgroupsPage.hintDownloadLabel;
  QLabel& label26 = defineNewsgroupsPage.hintUnzipLabel;
  QLabel& label27 = defineNewsgroupsPage.hintFolderLabel;
  QPushButton& button14 = defineNewsgroupsPage.downloadGroupListButton;

  // About page and Help Topics page
  AboutPage aboutPage;
  HelpPage helpPage{settings.home_page};
  // The pages' old names, until their last users move (scaffolding, issue 11).
  QWidget& panel4 = aboutPage;
  LogoCanvas& can = aboutPage.logoCanvas;
  QLabel& label11 = aboutPage.productLabel;
  QLabel& label10 = aboutPage.descriptionLabel;
  QWidget& panel5 = helpPage;
  QLabel& label14 = helpPage.titleLabel;
  QPlainTextEdit& textArea2 = helpPage.helpTextArea;

  // ================= handlers =================
  // Page switching and ending (app/shell): each shows its page alone.
  void ShowFindServersPage();    // Project > Find Servers
  void ShowDefineSearchPage();   // Project > Define Search
  void ShowSearchServersPage();  // Project > Search Servers
  void ShowHelpPage();           // Help > Help Topics
  void ShowAboutPage();          // Help > About
  void Exit();                   // File > Exit, closing the window: ends the process
  // File > Open > Server List: replaces the server list with a file's lines, then shows the
  // Find Servers page (when a file was chosen).
  void OpenServerList();
  // Scaffolding, issue 11: the handlers' old names.
  void menuItem1_actionPerformed() { ShowFindServersPage(); }
  void menuItem2_actionPerformed() { ShowDefineSearchPage(); }
  void menuItem3_actionPerformed() { ShowSearchServersPage(); }
  void menuItem7_actionPerformed() { ShowHelpPage(); }
  void menuItem9_actionPerformed() { ShowAboutPage(); }
  void menuItem10_actionPerformed() { Exit(); }

  // Server list and web addresses: the Find Servers page's commands (scaffolding, issue 11: the
  // old names forward to findServersPage).
  void menuItem5_actionPerformed() { OpenServerList(); }
  void menuItem6_actionPerformed() { findServersPage.SaveServerList(); }
  void buttonB_actionPerformed() { findServersPage.SaveServerList(); }
  void button23_actionPerformed() { findServersPage.AddServer(); }
  void button24_actionPerformed() { findServersPage.DeleteSelectedServer(); }
  void button13_actionPerformed() { findServersPage.ClearServerList(); }
  void button1_actionPerformed() { findServersPage.AddWebAddress(); }
  void textField3_actionPerformed() { findServersPage.AddWebAddress(); }
  void button7_actionPerformed() { findServersPage.RemoveSelectedWebAddress(); }
  void buttonA_actionPerformed() { findServersPage.VisitSelectedWebAddress(); }
  void button12_actionPerformed() { findServersPage.SearchSelectedPage(); }
  void button17_actionPerformed() { findServersPage.StopPageSearch(); }
  void save_add() { findServersPage.SaveWebAddresses(); }
  void LoadWebAddresses() { findServersPage.LoadWebAddresses(); }  // start-up
  void LoadServerList() { findServersPage.LoadServerList(); }      // start-up

  // Newsgroups (app/groups): the Define Newsgroup List page's commands (scaffolding, issue 11:
  // the old names forward to defineNewsgroupsPage).
  void button20_actionPerformed() { defineNewsgroupsPage.OpenUpdateGroupsDialog(); }
  void newnews() { defineNewsgroupsPage.updateGroups.StartDiscovery(); }
  void save_test() { defineNewsgroupsPage.SaveRequiredList(); }
  void TestMasterList() { defineNewsgroupsPage.CheckMasterList(); }     // start-up
  void LoadRequiredList() { defineNewsgroupsPage.LoadRequiredList(); }  // start-up

  // Scan and results: the Search Servers page's commands (scaffolding, issue 11: the old names
  // forward to searchServersPage).
  void button10_actionPerformed() { searchServersPage.StartScan(); }
  void button11_actionPerformed() { searchServersPage.StopScan(); }
  void button16_actionPerformed() { searchServersPage.ClearResults(); }
  void button9_actionPerformed() { searchServersPage.PruneUnresponsiveServers(); }
  void button8_actionPerformed() { searchServersPage.OpenSelectedResult(); }
  void list1_actionPerformed(int index) { searchServersPage.OpenResultLine(index); }
  void button19_actionPerformed() { searchServersPage.SaveHtmlReport(); }
  void menuItem8_actionPerformed() { searchServersPage.SaveResultList(); }

  // Which page is visible (for tests and screenshots); nullptr when none.
  QWidget* VisiblePage();
  Interaction& interaction() { return *interaction_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  void BuildWindow();
  void BuildSearchServersPage();
  void BuildFindServersPage();
  void BuildDefineNewsgroupPage();
  void BuildMenus();
  void WireControls();
  void RunStartUp();
  void ShowPage(QWidget& page);

  std::unique_ptr<Interaction> own_interaction_;  // the real one, when none was given
  Interaction* interaction_;                      // whom the window asks
};

}  // namespace orvandel
