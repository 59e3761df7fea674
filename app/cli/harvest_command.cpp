// orvandel-cli harvest: the window's finder over one or more web pages, appending the new
// servers to a server list as the finder appends them to the window's.
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/abortable_work.h"
#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/output.h"
#include "app/cli/progress_bar.h"
#include "app/cli/server_list_additions.h"
#include "app/cli/stop_signal.h"
#include "app/servers/page_harvest.h"
#include "app/servers/server_count_text.h"
#include "app/servers/server_index.h"

namespace orvandel::cli {

namespace {

constexpr char kCommand[] = "harvest";

constexpr char kHelp[] =
    "Usage: orvandel-cli harvest URL... [--into FILE] [-q]\n"
    "Reads each web page and writes the news server addresses it offers (the text after\n"
    "\"news://\"), each once, one per line. With --into, those the server list FILE does not\n"
    "hold yet are appended to it, as the window's finder appends them.\n"
    "\n"
    "  --into FILE  the server list to append to (made when missing)\n"
    "  -q, --quiet  no status line\n"
    "\n"
    "Ctrl-C stops reading; what was found is still written.\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 usage error,\n"
    "3 no page could be read.\n";

// The server list the harvest appends to, with the window's duplicate test.
class HarvestedList {
 public:
  explicit HarvestedList(std::vector<std::string> entries) : entries_(std::move(entries)) {
    for (const std::string& entry : entries_)
      index_.Add(entry);
  }

  void Offer(std::string_view address) {
    if (index_.Contains(address))
      return;
    index_.Add(address);
    entries_.emplace_back(address);
    added_.emplace_back(address);
  }
  const std::vector<std::string>& entries() const { return entries_; }
  const std::vector<std::string>& added() const { return added_; }

 private:
  std::vector<std::string> entries_;  // the list with what was appended
  std::vector<std::string> added_;    // what was appended, in order
  ServerIndex index_;                 // the duplicate test over entries_
};

// Reads one page on a thread of its own, so that Ctrl-C can abort the transfer at once.
PageHarvest ReadPage(const std::string& address, HarvestedList& list, StopSignal& stop) {
  PageReader reader;
  PageHarvestEvents events;
  events.offer = [&list](std::string_view found) { list.Offer(found); };
  PageHarvest outcome = PageHarvest::kStopped;
  RunAbortable(
      stop, [&] { outcome = HarvestPage(reader, address, events); }, [&] { reader.Abort(); });
  return outcome;
}

}  // namespace

int RunHarvestCommand(std::span<const std::string> args) {
  std::optional<std::string> into;
  bool quiet = false;
  bool help = false;
  const std::vector<OptionRule> rules = {
      {"into", 0, true, [&](const std::string& v) { into = v; }},
      {"quiet", 'q', false, [&](const std::string&) { quiet = true; }},
      {"help", 'h', false, [&](const std::string&) { help = true; }},
  };
  const auto urls = ReadCommandArguments(kCommand, args, rules);
  if (!urls)
    return kUsage;
  if (help)
    return WriteStandardOutput(kHelp).ok ? kDone : kFileFailed;
  if (urls->empty())
    return RejectCommandLine(kCommand, "needs at least one URL");
  std::optional<std::vector<std::string>> existing = ReadServerListInto(kCommand, into);
  if (!existing)
    return kFileFailed;

  StopSignal& stop = StopSignal::Install();
  HarvestedList list(std::move(*existing));
  size_t pages_read = 0;
  for (const std::string& url : *urls) {
    if (stop.requested())
      break;
    switch (ReadPage(url, list, stop)) {
      case PageHarvest::kRead:
        ++pages_read;
        break;
      case PageHarvest::kNotFound:
        Complain(kCommand, url + ": Not found");
        break;
      case PageHarvest::kStopped:
        break;
    }
  }

  if (ShowAndKeepAdditions(kCommand, list.added(), into, list.entries()) != kDone)
    return kFileFailed;
  if (ShouldShowProgress(quiet))
    Complain(kCommand, FoundServersText(static_cast<int32_t>(list.entries().size())));
  return pages_read == 0 ? kNothingAnswered : kDone;
}

}  // namespace orvandel::cli
