// The finder's "Search" and "Stop" on the Find Servers page.
#include <mutex>
#include <system_error>

#include "app/servers/find.h"
#include "app/shell/quorvane.h"

namespace orvandel {

void Quorvane::button12_actionPerformed() {
  const int selected = list2.SelectedIndex();
  const std::optional<std::string> address = selected < 0 ? std::nullopt : list2.LineAt(selected);
  if (!address) {
    popup("Please select a web address to search.");
    return;
  }
  std::shared_ptr<Find> finder;
  try {
    finder = Find::Start(*this, *address);
  } catch (const std::system_error& error) {
    popup(ThreadRefusedMessage(error));
    return;
  }
  fd = finder;
  finderStarted = true;
  workers.Add(std::move(finder));
}

void Quorvane::button17_actionPerformed() {
  if (!finderStarted)
    return;
  // One step with the finder's appends: the count shown is the list the stop leaves.
  std::lock_guard<std::recursive_mutex> lock(serverListLock);
  if (std::shared_ptr<Find> finder = fd.lock())
    finder->Stop();
  label23.SetText("found " + std::to_string(m.load()) + " servers");
}

}  // namespace orvandel
