// The Search Servers page: its controls, the scan's state and conversations, and the commands
// that start, stop and clear a scan, prune the servers it found unresponsive, open a result and
// save the results.
//
// Controls are touched on the GUI thread only. A scan's conversations run on the window's
// conversation engine (made at the first conversation, kept for the next), and each finished probe
// is reported on the GUI thread, which writes the server log, the results and the scan status label
// (ScanConversations).
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base/worker.h"
#include "app/net/shared_engine.h"
#include "app/scan/server_details.h"
#include "app/scan/ui/scan_conversations.h"
#include "app/scan/ui/scan_state.h"
#include "app/scan/ui/server_details_window.h"
#include "app/servers/ui/server_list.h"
#include "app/widgets/interaction.h"
#include "app/widgets/list_box.h"
#include "app/widgets/sync_label.h"

namespace orvandel {

class SearchServersPage : public QWidget {
 public:
  // What the page reads and writes beyond its own controls, each built before the page.
  struct Surroundings {
    Interaction& interaction;           // whom the page asks
    SharedEngine& engine;               // where the scan's conversations run
    ServerList& servers;                // the list the scan walks
    const LineSource& server_list_box;  // its list box's lines: "Start" needs a line in it
    const LineSource& required_list;    // the wanted newsgroups' lines
    SyncLabel& server_count_label;      // pruning shows the servers left there
  };

  // Builds the page's controls in their places; the window places the page itself.
  // REQUIRES: on the GUI thread; everything `around` names outlives the page.
  SearchServersPage(Surroundings around, std::string data_dir, uint16_t port);
  SearchServersPage(const SearchServersPage&) = delete;
  SearchServersPage& operator=(const SearchServersPage&) = delete;

  // ---- commands ----
  void StartScan();                 // "Start", F5
  void StopScan();                  // "Stop", Escape
  void ClearResults();              // "Clear": both list boxes and the results' addresses
  void PruneUnresponsiveServers();  // "Del. unresponsive  servers"
  void OpenSelectedResult();        // "Go to selection"
  void OpenResultLine(int index);   // a results line activated
  void SaveHtmlReport();            // "Save result as html doc."
  void SaveResultList();            // File > Save > Search Result
  void ShowServerDetails();         // Project > Server Details, Ctrl+D: the last scan's table

  // The scan's marks, rows, counts and run; the server list's observer. Its header states the
  // lock order.
  ScanState& state() { return state_; }

  // Whether no conversation of a scan runs and no finished probe waits to be reported.
  bool ScanIdle() const { return !conversations_ || conversations_->Idle(); }

 private:
  // Before the controls: the list boxes show the state's lines.
  Surroundings around_;         // the window's parts the page uses
  const std::string data_dir_;  // where the save dialogs open
  const uint16_t port_;         // port of every news server
  // Writes the scan status label, which it outlives; nothing writes it before the label is built.
  ScanState state_{around_.servers, scanStatusLabel};

 public:
  // ---- controls, in the order they are built (their stacking order) ----
  QLabel titleLabel;
  QLabel serverLogCaption;
  ListBox serverLogList{state_.log()};
  QLabel resultsCaption;
  ListBox resultsList{state_.results()};
  QPushButton startButton;
  QPushButton stopButton;
  QPushButton clearButton;
  QPushButton pruneButton;
  QLineEdit timeoutField;
  QLabel timeoutCaption;
  QLineEdit connectionsField;
  QLabel connectionsCaption;
  QPushButton goToSelectionButton;
  QPushButton saveReportButton;
  SyncLabel scanStatusLabel;

 private:
  void Build();
  void Wire();
  // What a reader is told of each control: the captions name the controls beside them, and the
  // buttons that read alike elsewhere say what they act on.
  void NameForReaders();
  // The scan history's file in the data folder.
  std::string HistoryPath() const;
  // Ends the conversations of a run that can no longer write anything (a newer run or pruning
  // has outdated it), so none waits on a slow or silent server for nothing.
  void EndOutdatedConversations();

  // The last scan's servers, as the Server Details window shows them; before the conversations
  // that fill it.
  ServerDetails details_;
  // The conversations of the newest run. When a newer run (or pruning) makes their work moot,
  // they go, and their connections with them.
  // The window ends the engine, and every conversation with it, before the page goes.
  std::unique_ptr<ScanConversations> conversations_;
  // The Server Details window over the last scan, made when it is first opened (it costs the
  // program's start a few milliseconds otherwise): a window of its own, no child of the page, so
  // the page's colours and the main window's controls stay as they are. Last: it goes first.
  std::unique_ptr<ServerDetailsWindow> details_window_;

 public:
  // The Server Details window, made now if it was not yet (it then shows the last scan).
  ServerDetailsWindow& serverDetailsWindow();
};

}  // namespace orvandel
