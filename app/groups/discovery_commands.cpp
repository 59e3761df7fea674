// "Update NewsGroups": the Update groups dialog and the start of a discovery run.
#include <algorithm>
#include <memory>
#include <mutex>
#include <system_error>

#include "app/groups/discovery_worker.h"
#include "app/groups/update_groups_dialog.h"
#include "app/io/int32_parse.h"
#include "app/shell/latin1.h"
#include "app/shell/quorvane.h"

namespace orvandel {

void Quorvane::button20_actionPerformed() {
  if (list4.Count() == 0) {
    popup("No servers found.");
    return;
  }
  UpdateGroupsDialog dialog(*this);
  popup("This is only an exsperimentle add-on!.");
  dialog.exec();
}

void Quorvane::newnews() {
  uint64_t run;
  {
    // The new run is current before the list is emptied and the label set, all under the
    // run's lock, so a worker of the earlier run adds no name to the fresh list and writes no
    // status over "Connecting..".
    std::lock_guard<std::mutex> lock(discoveryLock);
    run = discoveryRun.load() + 1;
    discoveryRun.store(run);
    groups.Clear();
    mes.SetText("Connecting..");
    stp.store(false);
    svno.store(0);
    finl.store(0);
    discoveryAsking = 0;
    daysText = FromNumberField(days.text());
    secText = FromNumberField(sec.text());
  }
  // The earlier run's workers can add nothing any more: they need not wait for their servers.
  EndDiscoveryWorkers(*this);
  const std::optional<int32_t> count = ParseInt32(FromNumberField(thread.text()));
  if (!count)
    return;
  const int32_t started = std::min(*count, list4.Count());
  for (int32_t i = 0; i < started; ++i) {
    std::shared_ptr<Class1> worker;
    try {
      worker = std::make_shared<Class1>(*this, run);
    } catch (const std::system_error& error) {
      // The run ends as "Stop" ends it: the names listed so far stay.
      StopDiscovery(*this);
      popup(ThreadRefusedMessage(error));
      return;
    }
    nwg = worker;
    discoveryWorkers.push_back(worker);
    workers.Add(std::move(worker));
  }
}

void EndDiscoveryWorkers(Quorvane& window) {
  for (auto& weak : window.discoveryWorkers) {
    if (auto worker = weak.lock())
      worker->RequestQuit();
  }
  window.discoveryWorkers.clear();
}

}  // namespace orvandel
