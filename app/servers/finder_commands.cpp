// The finder's "Search" and "Stop" on the Find Servers page.
#include <system_error>

#include "app/servers/find.h"
#include "app/servers/server_table.h"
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
  if (std::shared_ptr<Find> finder = fd.lock())
    finder->Stop();
  // Once Stop has returned, the finder appends nothing more: the count shown is the list the
  // stop leaves.
  LabelStatus status(label23);
  serverList.ShowCount(status,
                       [](int32_t count) { return "found " + std::to_string(count) + " servers"; });
}

}  // namespace orvandel
