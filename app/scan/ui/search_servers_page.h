// The Search Servers page: its controls, the scan's state and probe workers, and the commands
// that start, stop and clear a scan, prune the servers it found unresponsive, open a result and
// save the results.
//
// Controls are touched on the GUI thread only; probe workers write the server log, the results
// and the scan status label from their own threads, through their sinks and the scan's state.
// So that "Start" hands each worker a thread that already exists rather than making one, the
// page has the process's thread pool hold as many threads as "simultaneous connections" says:
// once the window asks, after its first paint (never before it), and again whenever the field is
// edited.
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
#include "app/scan/ui/scan_state.h"
#include "app/servers/ui/server_list.h"
#include "app/widgets/interaction.h"
#include "app/widgets/list_box.h"
#include "app/widgets/sync_label.h"

namespace orvandel {

class ProbeWorker;

class SearchServersPage : public QWidget {
 public:
  // What the page reads and writes beyond its own controls. The page only keeps the references,
  // so each may still be under construction when the page is built; none is used before the
  // first command.
  struct Surroundings {
    Interaction* const& interaction;  // whom the page asks (set once the window is built)
    WorkerSet& workers;               // keeps every probe worker until the window goes
    ServerList& servers;              // the list the scan walks
    ListBox& server_list_box;         // its list box: "Start" needs a line in it
    ListBox& required_list;           // the wanted newsgroups
    SyncLabel& server_count_label;    // pruning shows the servers left there
  };

  // Builds the page's controls in their places; the window places the page itself.
  // REQUIRES: on the GUI thread; everything `around` names outlives the page.
  SearchServersPage(Surroundings around, std::string data_dir, uint16_t port);
  SearchServersPage(const SearchServersPage&) = delete;
  SearchServersPage& operator=(const SearchServersPage&) = delete;

  // ---- commands ----
  void StartScan();                 // "Start"
  void StopScan();                  // "Stop"
  void ClearResults();              // "Clear": both list boxes and the results' addresses
  void PruneUnresponsiveServers();  // "Del. unresponsive  servers"
  void OpenSelectedResult();        // "Go to selection"
  void OpenResultLine(int index);   // a results line activated
  void SaveHtmlReport();            // "Save result as html doc."
  void SaveResultList();            // File > Save > Search Result

  // The scan's marks, rows, counts and run; the server list's observer. Its header states the
  // lock order.
  ScanState& state() { return state_; }

  // The most threads the page has the pool make ahead of need, whatever the field says: more
  // are made when a scan needs them.
  static constexpr int32_t kMostThreadsWarmed = 256;

  // ---- controls, in the order they are built (their stacking order) ----
  QLabel titleLabel;
  QLabel serverLogCaption;
  ListBox serverLogList;
  QLabel resultsCaption;
  ListBox resultsList;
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

  // Has the thread pool make, off this thread, the threads a scan with the connections field's
  // value will use (bounded by kMostThreadsWarmed). The window asks once after its first paint;
  // the page asks again at each edit of the field.
  void WarmWorkerThreads();

 private:
  void Build();
  void Wire();
  // Ends the workers of a run that can no longer write anything (a newer run or pruning has
  // outdated it), so none waits on a slow or silent server for nothing.
  void EndOutdatedWorkers();

  Surroundings around_;                                // the window's parts the page uses
  const std::string data_dir_;                         // where the save dialogs open
  const uint16_t port_;                                // port of every news server
  ScanState state_{around_.servers, scanStatusLabel};  // after the label it writes
  // The probe workers of the newest run. When a newer run (or pruning) makes their work moot,
  // their connections are aborted so they end at once instead of waiting for a slow server.
  std::vector<std::weak_ptr<ProbeWorker>> workers_;
};

}  // namespace orvandel
