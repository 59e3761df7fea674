// orvandel-cli unban: takes a server off the banned list.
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

constexpr char kCommand[] = "unban";

constexpr char kHelp[] =
    "Usage: orvandel-cli unban ENTRY\n"
    "Takes the server ENTRY, in any form, off the banned list that 'orvandel-cli ban' keeps;\n"
    "the next scans ask it again.\n"
    "\n"
    "Exit status: 0 done (also when it was not banned, which is said), 1 the history could\n"
    "not be read or written, 2 usage error.\n";

}  // namespace

int RunUnbanCommand(std::span<const std::string> args) {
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
  const std::optional<bool> was_banned = history->Unban(key, error);
  if (!was_banned) {
    Complain(kCommand, error.message);
    return kFileFailed;
  }
  if (!*was_banned)
    Complain(kCommand, entry + " was not banned");
  return kDone;
}

}  // namespace orvandel::cli
