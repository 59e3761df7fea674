// The Search Servers page: start, stop, clear, open a result, prune unresponsive servers.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/io/int32_parse.h"
#include "app/scan/scan_run.h"
#include "app/scan/server_pruning.h"
#include "app/scan/ui/probe_worker.h"
#include "app/shell/latin1.h"
#include "app/shell/quorvane.h"

namespace orvandel {

namespace {

constexpr char kSessionFirst[] = "You have to complete a search session first.";

// Ends the workers of a run that can no longer write anything (a newer run or pruning has
// raised the generation), so none waits on a slow or silent server for nothing.
// REQUIRES: the GUI thread; the generation already raised.
void EndOutdatedWorkers(std::vector<std::weak_ptr<ProbeWorker>>& workers) {
  for (auto& weak : workers) {
    if (auto worker = weak.lock())
      worker->RequestQuit();
  }
  workers.clear();
}

}  // namespace

void Quorvane::button10_actionPerformed() {
  const auto timeout = ParseInt32(FromNumberField(textField6.text()));
  const auto connections = ParseInt32(FromNumberField(textField7.text()));
  if (!timeout || !connections)
    return;
  if (list4.Count() == 0) {
    popup("No servers found.");
    return;
  }
  auto run = std::make_shared<ScanRun>();
  run->groups = list5.Lines();
  run->generation = scanState.Start(run->groups);
  EndOutdatedWorkers(scanWorkers);
  run->read_timeout_ms = static_cast<int64_t>(*timeout) * 1000;
  run->port = nntpPort;
  const int32_t count = std::min(*connections, serverList.Count());
  scanState.Resume();
  for (int32_t k = 0; k < count; ++k) {
    std::shared_ptr<ProbeWorker> worker;
    try {
      worker = std::make_shared<ProbeWorker>(run, serverList, scanState, list6, list1, label29);
    } catch (const std::system_error& error) {
      // The scan ends as "Stop" ends it: the servers reported so far stay.
      button11_actionPerformed();
      popup(ThreadRefusedMessage(error));
      return;
    }
    scanWorkers.push_back(worker);
    workers.Add(std::move(worker));
  }
  if (count <= 0)
    return;
  // The label reads the same after each start; the widget shows it only once this handler
  // returns, so it is set once, after the last start, rather than in the workers' way each time.
  scanState.ShowTesting(run->generation);
}

void Quorvane::button11_actionPerformed() {
  scanState.Stop();
  // Every connection of the scan ends now, not at its read time-out.
  for (auto& weak : scanWorkers) {
    if (auto worker = weak.lock())
      worker->AbortConnection();
  }
}

void Quorvane::button16_actionPerformed() {
  MutexLock append(scanState.append_mutex());
  list1.Clear();
  list6.Clear();
  scanState.ForgetResultLinesLocked();
}

void Quorvane::button8_actionPerformed() {
  list1_actionPerformed(list1.SelectedIndex());
}

void Quorvane::list1_actionPerformed(int index) {
  if (const std::optional<std::string> address = scanState.AddressOfLine(index))
    interaction().OpenAddress(*address);
}

void Quorvane::button9_actionPerformed() {
  if (!scanState.Halted()) {
    popup(kSessionFirst);
    return;
  }
  const PruneResult pruned = scanState.PruneUnresponsive();
  EndOutdatedWorkers(scanWorkers);
  const size_t kept = pruned.kept.size();
  label23.SetText("Found " + std::to_string(kept) + " servers");
  popup(" Deleted " + std::to_string(pruned.dropped) + " servers : " + std::to_string(kept) +
        " severs left");
}

}  // namespace orvandel
