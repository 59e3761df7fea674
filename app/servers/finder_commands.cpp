// The finder's "Search" and "Stop" on the Find Servers page.
#include <system_error>

#include "app/servers/ui/server_finder.h"
#include "app/shell/quorvane.h"

namespace orvandel {

void Quorvane::button12_actionPerformed() {
  const int selected = list2.SelectedIndex();
  const std::optional<std::string> address = selected < 0 ? std::nullopt : list2.LineAt(selected);
  if (!address) {
    popup("Please select a web address to search.");
    return;
  }
  std::shared_ptr<ServerFinder> finder;
  try {
    finder = ServerFinder::Start(serverList, finderStatus, *address);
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
  if (std::shared_ptr<ServerFinder> finder = fd.lock())
    finder->Stop();
  // Once Stop has returned, the finder appends nothing more: the count shown is the list the
  // stop leaves.
  serverList.ShowCount(finderStatus,
                       [](int32_t count) { return "found " + std::to_string(count) + " servers"; });
}

}  // namespace orvandel
