// The finder's "Search" and "Stop" on the Find Servers page.
#include <system_error>

#include "app/servers/ui/find_servers_page.h"
#include "app/servers/ui/server_finder.h"

namespace orvandel {

void FindServersPage::SearchSelectedPage() {
  const int selected = webAddressList.SelectedIndex();
  const std::optional<std::string> address =
      selected < 0 ? std::nullopt : webAddressList.LineAt(selected);
  if (!address) {
    interaction_.ShowMessage("Please select a web address to search.");
    return;
  }
  std::shared_ptr<ServerFinder> finder;
  try {
    finder = ServerFinder::Start(serverList, finderStatusLabel, *address, workers_.threads());
  } catch (const std::system_error& error) {
    interaction_.ShowMessage(ThreadRefusedMessage(error));
    return;
  }
  newest_finder_ = finder;
  finder_started_ = true;
  workers_.Add(std::move(finder));
}

void FindServersPage::StopPageSearch() {
  if (!finder_started_)
    return;
  if (std::shared_ptr<ServerFinder> finder = NewestFinder())
    finder->Stop();
  // Once Stop has returned, the finder appends nothing more: the count shown is the list the
  // stop leaves.
  serverList.ShowCount(finderStatusLabel,
                       [](int32_t count) { return "found " + std::to_string(count) + " servers"; });
}

}  // namespace orvandel
