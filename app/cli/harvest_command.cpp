// orvandel-cli harvest: the window's finder over one or more web pages, appending the new
// servers to a server list as the finder appends them to the window's.
#include <cstdint>
#include <limits>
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

// As the other commands' read time-out: the window's finder has none, but a command run from
// cron must not wait for ever on a server that never answers.
constexpr int32_t kDefaultTimeoutSeconds = 10;

constexpr char kHelp[] =
    "Usage: orvandel-cli harvest URL... [--into FILE] [-t SECONDS] [-q]\n"
    "Reads each web page and writes the news server entries its links offer, each once, one\n"
    "per line: the text after \"news://\" or \"nntp://\" up to the first '\"' or '/', or that\n"
    "text after \"snews://\" or \"nntps://\" with its scheme, the entry of a server spoken to\n"
    "in TLS. With --into, those the server list FILE does not hold yet are appended to it, as\n"
    "the window's finder appends them.\n"
    "\n"
    "  --into FILE  the server list to append to (made when missing)\n"
    "  -t, --timeout SECONDS  a page whose server sends nothing for this long is not\n"
    "               found (default 10; 0 waits without limit)\n"
    "  -q, --quiet  no status line\n"
    "\n"
    "Ctrl-C stops reading; what was found is still written; a second Ctrl-C ends at once.\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 usage error,\n"
    "3 no page could be read, 130 a second Ctrl-C.\n";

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

// Reads one page on a thread of its own, so that Ctrl-C can abort the transfer at once. A page
// that is not found is named on standard error with the finder's words and the reason.
PageHarvest ReadPage(const std::string& address, int32_t timeout_seconds, HarvestedList& list,
                     StopSignal& stop, ThreadStarter& threads) {
  PageReader reader(timeout_seconds);
  PageHarvestEvents events;
  events.offer = [&list](std::string_view found) { list.Offer(found); };
  std::string reason;
  events.failed = [&reason](const std::string& why) { reason = why; };
  PageHarvest outcome = PageHarvest::kStopped;
  RunAbortable(
      stop, [&] { outcome = HarvestPage(reader, address, events); }, [&] { reader.Abort(); },
      threads);
  if (outcome == PageHarvest::kNotFound)
    Complain(kCommand, address + ": Not found (" + reason + ")");
  return outcome;
}

}  // namespace

int RunHarvestCommand(std::span<const std::string> args) {
  return RunHarvestCommand(args, SystemThreads());
}

int RunHarvestCommand(std::span<const std::string> args, ThreadStarter& threads) {
  std::optional<std::string> into;
  int32_t timeout_seconds = kDefaultTimeoutSeconds;
  bool quiet = false;
  bool help = false;
  const std::vector<OptionRule> rules = {
      {"into", 0, true, [&](const std::string& v) { into = v; }},
      {"timeout", 't', true,
       [&](const std::string& v) {
         timeout_seconds = ReadWholeNumber(v, 0, std::numeric_limits<int32_t>::max());
       }},
      {"quiet", 'q', false, [&](const std::string&) { quiet = true; }},
      {"help", 'h', false, [&](const std::string&) { help = true; }},
  };
  const CommandLine command_line = ReadCommandLine(kCommand, args, rules, help, kHelp);
  if (command_line.end_with)
    return *command_line.end_with;
  const std::vector<std::string>& urls = command_line.operands;
  if (urls.empty())
    return RejectCommandLine(kCommand, "needs at least one URL");
  std::optional<std::vector<std::string>> existing = ReadServerListInto(kCommand, into);
  if (!existing)
    return kFileFailed;

  StopSignal& stop = StopSignal::Install();
  HarvestedList list(std::move(*existing));
  size_t pages_read = 0;
  for (const std::string& url : urls) {
    if (stop.requested())
      break;
    if (ReadPage(url, timeout_seconds, list, stop, threads) == PageHarvest::kRead)
      ++pages_read;
  }

  if (ShowAndKeepAdditions(kCommand, list.added(), into, list.entries()) != kDone)
    return kFileFailed;
  if (ShouldShowProgress(quiet))
    Complain(kCommand, FoundServersText(static_cast<int32_t>(list.entries().size())));
  return pages_read == 0 ? kNothingAnswered : kDone;
}

}  // namespace orvandel::cli
