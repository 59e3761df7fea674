// orvandel-cli ban and unban: put a server on the banned list, which every scan skips, and take
// it off again. Both read one entry and change the list in history.sqlite; only the change and
// its help differ.
#include <functional>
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

constexpr char kBanHelp[] =
    "Usage: orvandel-cli ban ENTRY\n"
    "Puts the server ENTRY on the banned list (in history.sqlite in the working folder, the\n"
    "window's data folder). A banned server is never scanned: each scan skips it, in whatever\n"
    "form the server list names it (case, port and URL form make no difference), and says so.\n"
    "The server list itself is left as it is. 'orvandel-cli unban ENTRY' takes it off again.\n"
    "\n"
    "Exit status: 0 done, 1 the history could not be read or written, 2 usage error.\n";

constexpr char kUnbanHelp[] =
    "Usage: orvandel-cli unban ENTRY\n"
    "Takes the server ENTRY, in any form, off the banned list that 'orvandel-cli ban' keeps;\n"
    "the next scans ask it again.\n"
    "\n"
    "Exit status: 0 done (also when it was not banned, which is said), 1 the history could\n"
    "not be read or written, 2 usage error.\n";

// Changes the banned list for `entry` (its key `key`); false when the history failed.
using BanListChange = std::function<bool(HistoryStore& history, const std::string& key,
                                         const std::string& entry, HistoryError& error)>;

int RunBanListCommand(const char* command, const char* help_text, std::span<const std::string> args,
                      const BanListChange& change) {
  bool help = false;
  const CommandLine command_line = ReadCommandLine(
      command, args, {{"help", 'h', false, [&](const std::string&) { help = true; }}}, help,
      help_text);
  if (command_line.end_with)
    return *command_line.end_with;
  const std::vector<std::string>& operands = command_line.operands;
  if (operands.size() != 1)
    return RejectCommandLine(command, "takes one server entry");
  const std::string& entry = operands.front();
  const std::string key = HistoryKeyOf(entry);
  if (key.empty())
    return RejectCommandLine(command, "takes a server entry, not '" + entry + "'");
  const std::unique_ptr<HistoryStore> history = OpenHistory(command);
  if (!history)
    return kFileFailed;
  HistoryError error;
  if (!change(*history, key, entry, error)) {
    Complain(command, error.message);
    return kFileFailed;
  }
  return kDone;
}

}  // namespace

int RunBanCommand(std::span<const std::string> args) {
  return RunBanListCommand(
      "ban", kBanHelp, args,
      [](HistoryStore& history, const std::string& key, const std::string& entry,
         HistoryError& error) { return history.Ban(key, entry, NowSeconds(), error); });
}

int RunUnbanCommand(std::span<const std::string> args) {
  return RunBanListCommand("unban", kUnbanHelp, args,
                           [](HistoryStore& history, const std::string& key,
                              const std::string& entry, HistoryError& error) {
                             const std::optional<bool> was_banned = history.Unban(key, error);
                             if (!was_banned)
                               return false;
                             if (!*was_banned)
                               Complain("unban", entry + " was not banned");
                             return true;
                           });
}

}  // namespace orvandel::cli
