// orvandel-cli ban: puts a server on the banned list, which every scan skips.
#include <optional>
#include <string>
#include <vector>

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/history_access.h"
#include "app/cli/output.h"
#include "app/history/server_key.h"

namespace orvandel::cli {

namespace {

constexpr char kCommand[] = "ban";

constexpr char kHelp[] =
    "Usage: orvandel-cli ban ENTRY\n"
    "Puts the server ENTRY on the banned list (in history.sqlite in the working folder, the\n"
    "window's data folder). A banned server is never scanned: each scan skips it, in whatever\n"
    "form the server list names it (case, port and URL form make no difference), and says so.\n"
    "The server list itself is left as it is. 'orvandel-cli unban ENTRY' takes it off again.\n"
    "\n"
    "Exit status: 0 done, 1 the history could not be read or written, 2 usage error.\n";

}  // namespace

int RunBanCommand(std::span<const std::string> args) {
  bool help = false;
  const auto operands = ReadCommandArguments(
      kCommand, args, {{"help", 'h', false, [&](const std::string&) { help = true; }}});
  if (!operands)
    return kUsage;
  if (help)
    return WriteStandardOutput(kHelp).ok ? kDone : kFileFailed;
  if (operands->size() != 1)
    return RejectCommandLine(kCommand, "takes one server entry");
  const std::string& entry = operands->front();
  const std::string key = HistoryKeyOf(entry);
  if (key.empty())
    return RejectCommandLine(kCommand, "takes a server entry, not '" + entry + "'");
  const std::unique_ptr<HistoryStore> history = OpenHistory(kCommand);
  if (!history)
    return kFileFailed;
  HistoryError error;
  if (!history->Ban(key, entry, NowSeconds(), error)) {
    Complain(kCommand, error.message);
    return kFileFailed;
  }
  return kDone;
}

}  // namespace orvandel::cli
