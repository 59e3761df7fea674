// orvandel-cli: the scan, the new-newsgroup discovery, the finder's harvest and the word search
// without the window, for shells and cron, on the same cores the window uses.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/command_module.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/output.h"

namespace {

using namespace orvandel::cli;

constexpr char kUsageText[] =
    "Usage: orvandel-cli COMMAND [OPTIONS]\n"
    "  scan      [--servers FILE] [--groups FILE] [-c N] [-t SECONDS] [--attempts N]\n"
    "            [--format text|html|json] [-o FILE]\n"
    "  newgroups [--servers FILE] [--days N] [--merge GROUPS_FILE]\n"
    "            [-c N] [-t SECONDS] [--attempts N]\n"
    "  harvest   URL... [--into FILE] [-t SECONDS]\n"
    "  search    WORDS... [--groups FILE]\n"
    "  articles  --server ENTRY --group G [-n N] [--into FILE]\n"
    "  history   [ENTRY] [--format text|json] [--since DAYS]\n"
    "            [--forget-older-than DAYS]\n"
    "  ban       ENTRY\n"
    "  unban     ENTRY\n"
    "'orvandel-cli COMMAND --help' tells more of each; see also orvandel-cli(1).\n";

// Tells the user on standard error what is wrong with the command line before any command, and
// where to read more. Returns kUsage.
int RejectProgramLine(const std::string& message) {
  Complain("", message);
  WriteStandardError("Try 'orvandel-cli --help'.\n");
  return kUsage;
}

int WriteUsage(bool to_standard_output) {
  if (to_standard_output)
    return WriteStandardOutput(kUsageText).ok ? kDone : kFileFailed;
  return RejectProgramLine("a command is needed");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (words.empty())
    return WriteUsage(false);
  const std::string_view command = words.front();
  const std::span<const std::string> args(words.begin() + 1, words.end());
  // The search is here; the other commands and their libraries are loaded when one runs.
  if (command == "search")
    return RunSearchCommand(args);
  if (IsModuleCommand(command))
    return RunModuleCommand(command, args);
  if (command == "--help" || command == "-h" || command == "help")
    return WriteUsage(true);
  if (command == "--version")
    return WriteStandardOutput("orvandel-cli 4.01\n").ok ? kDone : kFileFailed;
  return RejectProgramLine("unknown command '" + std::string(command) + "'");
}
