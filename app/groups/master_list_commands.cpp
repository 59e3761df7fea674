// The master list's start-up check, the word search controls and the download hint panel.
#include <memory>
#include <mutex>
#include <system_error>

#include "app/groups/search_worker.h"
#include "app/io/lines_file.h"
#include "app/shell/latin1.h"
#include "app/shell/quorvane.h"

namespace orvandel {

void Quorvane::TestMasterList() {
  // Nothing is read here: only whether the master list opens as the word search and the merge
  // open it. A folder, a FIFO or a device in its place counts as missing.
  if (!OpenRegularFile(DataFile("groups.txt")).valid())
    panel7.setVisible(true);
}

void Quorvane::button15_actionPerformed() {
  schst = false;
  uint64_t run;
  {
    // A newer generation first, so the running search adds nothing after the list is emptied.
    std::lock_guard<std::mutex> lock(searchLock);
    run = searchRun.load() + 1;
    searchRun.store(run);
    list7.Clear();
  }
  std::shared_ptr<Search> worker;
  try {
    worker = std::make_shared<Search>(*this, run, FromTyped(textField1.text()));
  } catch (const std::system_error& error) {
    popup(ThreadRefusedMessage(error));
    return;
  }
  sch = worker;
  workers.Add(std::move(worker));
}

void Quorvane::textField1_actionPerformed() {
  button15_actionPerformed();
}

void Quorvane::button21_actionPerformed() {
  schst = true;
}

void Quorvane::button14_actionPerformed() {
  if (interaction().OpenAddress(group_zip))
    panel7.setVisible(false);
}

}  // namespace orvandel
