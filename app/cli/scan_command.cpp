// orvandel-cli scan: the window's "Start" over the server list, written as the window's text
// export, its HTML report, or JSON.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/history_access.h"
#include "app/cli/list_input.h"
#include "app/cli/output.h"
#include "app/cli/progress_bar.h"
#include "app/cli/scan_reports.h"
#include "app/cli/scan_runner.h"
#include "app/cli/stop_signal.h"
#include "app/scan/netrc_logins.h"

namespace orvandel::cli {

namespace {

constexpr char kCommand[] = "scan";

constexpr char kHelp[] =
    "Usage: orvandel-cli scan [--servers FILE] [--groups FILE] [-c N] [-t SECONDS]\n"
    "                         [--attempts N] [--format text|html|json] [-o FILE] [--port PORT]\n"
    "                         [--netrc FILE] [--login-in-clear HOST]...\n"
    "                         [--require GROUP=COUNT]... [-q]\n"
    "Asks every server of the list for the wanted newsgroups, as the window's Start does.\n"
    "\n"
    "  --servers FILE   the server list (default servers.txt)\n"
    "  --groups FILE    the wanted newsgroups (default test.txt; alt.test when it is missing)\n"
    "  -c, --connections N  servers asked at the same time (default 15)\n"
    "  -t, --timeout SECONDS  time-out of each connection attempt and read (default 10;\n"
    "                   0 waits without limit)\n"
    "  --attempts N     connection attempts waiting for an answer at once, beside the\n"
    "                   connections (default 512)\n"
    "  --format FORMAT  text (the window's text export), html (its HTML report) or json\n"
    "  -o, --output FILE  where the result goes (default -, standard output)\n"
    "  --port PORT      the port of entries that name none (default 119)\n"
    "  --netrc FILE     the logins (machine HOST login USER password PASS) given where a\n"
    "                   server asks or offers AUTHINFO USER (default ~/.netrc); a password\n"
    "                   goes only inside TLS whose certificate verified\n"
    "  --login-in-clear HOST  HOST's password may go over plain NNTP or an unverified\n"
    "                   certificate too (repeatable)\n"
    "  --require GROUP=COUNT  only servers that carry the wanted newsgroup GROUP with at\n"
    "                   least COUNT articles are written (repeatable)\n"
    "  -q, --quiet      no progress bar\n"
    "\n"
    "Ctrl-C stops the scan and writes what was found; a second Ctrl-C ends at once.\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 usage error,\n"
    "3 no server answered, 130 a second Ctrl-C.\n";

enum class Format { kText, kHtml, kJson };

struct ScanCommandLine {
  ScanSettings settings;
  // Kept apart from the file name, since `--groups test.txt` names the same file as the default.
  // Given by the user, a missing test.txt is an error; as the default it is replaced by alt.test.
  bool groups_given = false;
  Format format = Format::kText;
  std::string output{kStandardOutput};
  bool quiet = false;
  bool help = false;
};

// GROUP=COUNT of --require: a newsgroup name (no blanks) and a whole number of articles.
GroupRequirement ReadRequirement(const std::string& value) {
  const size_t equals = value.rfind('=');
  const std::string group = equals == std::string::npos ? value : value.substr(0, equals);
  if (equals == std::string::npos || group.empty() ||
      group.find_first_of(" \t") != std::string::npos)
    throw UsageError("takes GROUP=COUNT, not '" + value + "'");
  constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
  return GroupRequirement{group, ReadWholeNumber(value.substr(equals + 1), 0, kMaxInt)};
}

Format ReadFormat(const std::string& value) {
  if (value == "text")
    return Format::kText;
  if (value == "html")
    return Format::kHtml;
  if (value == "json")
    return Format::kJson;
  // The match is exact, so "HTML" is refused like any unknown word. The exception leaves through
  // the option rule that called this function.
  throw UsageError("takes text, html or json, not '" + value + "'");
}

std::vector<OptionRule> OptionRules(ScanCommandLine& line) {
  constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
  ScanSettings& settings = line.settings;
  return {
      {"servers", 0, true, [&](const std::string& v) { settings.servers_file = v; }},
      {"groups", 0, true,
       [&](const std::string& v) {
         settings.groups_file = v;
         line.groups_given = true;
       }},
      {"connections", 'c', true,
       [&](const std::string& v) { settings.connections = ReadWholeNumber(v, 1, 10000); }},
      {"attempts", 0, true,
       [&](const std::string& v) { settings.attempts = ReadWholeNumber(v, 1, 10000); }},
      {"timeout", 't', true,
       [&](const std::string& v) { settings.timeout_seconds = ReadWholeNumber(v, 0, kMaxInt); }},
      {"format", 0, true, [&](const std::string& v) { line.format = ReadFormat(v); }},
      {"output", 'o', true, [&](const std::string& v) { line.output = v; }},
      {"port", 0, true,
       [&](const std::string& v) {
         settings.plain_port = static_cast<uint16_t>(ReadWholeNumber(v, 1, 65535));
       }},
      {"netrc", 0, true,
       [&](const std::string& v) {
         settings.netrc_file = v;
         settings.netrc_named = true;
       }},
      {"login-in-clear", 0, true,
       [&](const std::string& v) { settings.login_in_clear.push_back(v); }},
      {"require", 0, true,
       [&](const std::string& v) { settings.required.push_back(ReadRequirement(v)); }},
      {"quiet", 'q', false, [&](const std::string&) { line.quiet = true; }},
      {"help", 'h', false, [&](const std::string&) { line.help = true; }},
  };
}

std::string Render(const ScanResults& results, Format format) {
  switch (format) {
    case Format::kText:
      return ScanText(results);
    case Format::kHtml:
      return ScanHtml(results);
    case Format::kJson:
      return ScanJson(results);
  }
  // Each format returns above; this line only covers a value outside the enumeration.
  return {};
}

}  // namespace

int RunScanCommand(std::span<const std::string> args) {
  return RunScanCommand(args, SystemThreads());
}

int RunScanCommand(std::span<const std::string> args, ThreadStarter& threads) {
  ScanCommandLine line;
  line.settings.netrc_file = HomeNetrcPath();
  const CommandLine command_line =
      ReadCommandLine(kCommand, args, OptionRules(line), line.help, kHelp);
  if (command_line.end_with)
    return *command_line.end_with;
  const std::vector<std::string>& operands = command_line.operands;
  if (!operands.empty())
    return RejectCommandLine(kCommand, "takes no operand, not '" + operands.front() + "'");
  const ScanSettings& settings = line.settings;
  std::optional<std::vector<std::string>> servers = ReadListFile(kCommand, settings.servers_file);
  if (!servers)
    return kFileFailed;
  // As the window does when test.txt is missing, only without writing it.
  std::optional<std::vector<std::string>> groups = ReadListFile(
      kCommand, settings.groups_file,
      line.groups_given ? std::nullopt : std::optional<std::vector<std::string>>({"alt.test"}));
  if (!groups)
    return kFileFailed;
  for (const GroupRequirement& required : settings.required) {
    if (std::find(groups->begin(), groups->end(), required.group) == groups->end())
      return RejectCommandLine(kCommand, "option '--require' names " + required.group +
                                             ", which is not a wanted newsgroup (" +
                                             settings.groups_file + ")");
  }
  const std::unique_ptr<HistoryStore> history = OpenHistory(kCommand);
  SkipBannedServers(kCommand, history.get(), *servers);
  if (servers->empty()) {
    Complain(kCommand, "no servers in " + settings.servers_file);
    return kNothingAnswered;
  }

  StopSignal& stop = StopSignal::Install();
  ProgressBar bar(ShouldShowProgress(line.quiet));
  const ScanResults results =
      RunScan(settings, std::move(*servers), std::move(*groups), stop, bar, threads);
  RecordScan(kCommand, history.get(), results);

  const WriteResult written = WriteOutput(
      line.output,
      Render(settings.required.empty() ? results : MatchedServersOnly(results), line.format));
  if (!written.ok) {
    Complain(kCommand, "cannot write " +
                           (line.output == kStandardOutput ? "standard output" : line.output) +
                           ": " + written.error);
    return kFileFailed;
  }
  if (CountStatuses(results.servers).answered == 0) {
    Complain(kCommand, "no server answered");
    return kNothingAnswered;
  }
  return kDone;
}

}  // namespace orvandel::cli
