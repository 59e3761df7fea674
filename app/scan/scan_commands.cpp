// The Search Servers page: start, stop, clear, open a result, prune unresponsive servers.
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "app/io/int32_parse.h"
#include "app/scan/result_row.h"
#include "app/scan/scan_run.h"
#include "app/scan/server_pruning.h"
#include "app/scan/test_worker.h"
#include "app/servers/ui/server_list.h"
#include "app/shell/latin1.h"
#include "app/shell/quorvane.h"

namespace orvandel {

namespace {

constexpr char kSessionFirst[] = "You have to complete a search session first.";

// Ends the workers of a run that can no longer write anything (a newer run or pruning has
// raised the generation), so none waits on a slow or silent server for nothing.
// REQUIRES: the GUI thread; the generation already raised.
void EndOutdatedWorkers(std::vector<std::weak_ptr<Test>>& workers) {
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
  seconds = *timeout;
  threads = *connections;
  if (list4.Count() == 0) {
    popup("No servers found.");
    return;
  }
  halt.store(true);  // workers of a scan still running end at their next look
  auto run = std::make_shared<ScanRun>();
  {
    // The server list's lock first, then resultLock: the order every change of the list keeps.
    MutexLock servers(serverList.mutex());
    // The table takes the list box's lines; the box itself, with its selection and scroll
    // position, is left as it is. Workers of an earlier run claim nothing meanwhile: a claim
    // takes the server list's lock first.
    serverList.TakeListBoxLinesLocked();
    std::lock_guard<std::mutex> lock(resultLock);
    // A new run: workers still busy with the earlier one write nothing from now on.
    run->generation = scanGeneration.fetch_add(1) + 1;
    sf.assign(static_cast<size_t>(m.load()), 0);
    group = list5.Lines();
    // Rows of an earlier scan belong to whatever server and newsgroups stood there then: a
    // report after this scan shows only servers it probed.
    mem.assign(static_cast<size_t>(m.load()), EmptyResultRow(group.size()));
    label29.SetText("Searching... ");
    don.store(0);
    srv.store(0);
  }
  EndOutdatedWorkers(scanWorkers);
  run->groups = group;
  run->read_timeout_ms = static_cast<int64_t>(seconds) * 1000;
  run->port = nntpPort;
  const int32_t count = std::min(threads, m.load());
  halt.store(false);
  for (int32_t k = 0; k < count; ++k) {
    std::shared_ptr<Test> worker;
    try {
      worker = std::make_shared<Test>(*this, run);
    } catch (const std::system_error& error) {
      // The scan ends as "Stop" ends it: the servers reported so far stay.
      button11_actionPerformed();
      popup(ThreadRefusedMessage(error));
      return;
    }
    ta = worker;
    scanWorkers.push_back(worker);
    workers.Add(std::move(worker));
  }
  if (count <= 0)
    return;
  // The label reads the same after each start; the widget shows it only once this handler
  // returns, so it is set once, after the last start, rather than in the workers' way each time.
  std::lock_guard<std::mutex> lock(resultLock);
  // A worker that already completed the scan has the last word on the label.
  if (!halt.load() && scanGeneration.load() == run->generation)
    label29.SetText("Testing " + std::to_string(m.load()) + " servers");
}

void Quorvane::button11_actionPerformed() {
  {
    std::lock_guard<std::mutex> lock(resultLock);
    halt.store(true);
    label29.SetText("Stopped ");
    srv.store(0);
  }
  // Every connection of the scan ends now, not at its read time-out.
  for (auto& weak : scanWorkers) {
    if (auto worker = weak.lock())
      worker->AbortConnection();
  }
}

void Quorvane::button16_actionPerformed() {
  std::lock_guard<std::mutex> append(print);
  list1.Clear();
  list6.Clear();
  ln = 0;
}

void Quorvane::button8_actionPerformed() {
  list1_actionPerformed(list1.SelectedIndex());
}

void Quorvane::list1_actionPerformed(int index) {
  if (index < 0)
    return;
  std::string address;
  {
    std::lock_guard<std::mutex> append(print);
    const auto entry = static_cast<size_t>(index) + 1;
    if (index >= ln || entry >= connect.size())
      return;
    address = connect[entry];
  }
  interaction().OpenAddress(address);
}

void Quorvane::button9_actionPerformed() {
  if (!halt.load()) {
    popup(kSessionFirst);
    return;
  }
  PruneResult pruned;
  {
    MutexLock servers(serverList.mutex());
    {
      std::lock_guard<std::mutex> lock(resultLock);
      // Positions change: probes still finishing the stopped scan must not write by old
      // positions.
      scanGeneration.fetch_add(1);
      const std::vector<std::string> hosts = serverList.EntriesLocked();
      pruned = PruneUnresponsive(hosts, static_cast<int32_t>(hosts.size()), sf, mem);
      sf.assign(pruned.kept.size(), 0);
      mem = std::move(pruned.kept_rows);
    }
    // Tells the scan's state itself (under resultLock) that the entries change.
    serverList.ReplaceLocked(pruned.kept);
  }
  EndOutdatedWorkers(scanWorkers);
  const size_t kept = pruned.kept.size();
  label23.SetText("Found " + std::to_string(kept) + " servers");
  popup(" Deleted " + std::to_string(pruned.dropped) + " servers : " + std::to_string(kept) +
        " severs left");
}

}  // namespace orvandel
