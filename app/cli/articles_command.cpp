// orvandel-cli articles: the window's Find Servers in Articles without the window: the server
// names in the Path headers of a group's newest articles on one server, appended to a server
// list as the dialog's "Add to list" appends them.
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/abortable_work.h"
#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/output.h"
#include "app/cli/progress_bar.h"
#include "app/cli/server_list_additions.h"
#include "app/cli/stop_signal.h"
#include "app/io/server_entry.h"
#include "app/servers/article_paths.h"
#include "app/servers/path_servers.h"
#include "app/transport/line_connection.h"

namespace orvandel::cli {

namespace {

constexpr char kCommand[] = "articles";

constexpr char kHelp[] =
    "Usage: orvandel-cli articles --server ENTRY --group G [-n N] [--into FILE] [-q]\n"
    "Reads the Path headers of the newest N articles of each group G from the server ENTRY\n"
    "(any form the server list takes: host, host:port, [v6]:port, news://, nntps://...) over\n"
    "one connection, and writes the server names they hold that are new, each once, one per\n"
    "line: neither the server itself nor, with --into, named by the server list FILE in any\n"
    "form. With --into, those are appended to FILE, as the window's \"Add to list\" appends\n"
    "them.\n"
    "\n"
    "  --server ENTRY  the server to read from\n"
    "  --group G       a newsgroup; G may name several, apart by commas, and the option may\n"
    "                  be given again\n"
    "  -n N            the newest articles read per group (default 500)\n"
    "  --into FILE     the server list to append to (made when missing)\n"
    "  -q, --quiet     no status line\n"
    "\n"
    "A server that wants a login is reported as such, not retried. Ctrl-C stops reading; what\n"
    "was found is still written; a second Ctrl-C ends at once.\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 usage error,\n"
    "3 the server could not be read (no connection, refused, a login wanted, lost),\n"
    "130 a second Ctrl-C.\n";

constexpr int64_t kReadTimeoutMs = 10000;  // as the window's default server time-out

// Reads the Paths on a thread of its own, so that Ctrl-C can abort the connection at once.
ArticlePathsResult ReadPaths(const ArticlePathsRequest& request, PathServerCollector& collector,
                             StopSignal& stop, ThreadStarter& threads) {
  LineConnection connection;
  std::atomic<bool> stopping{false};
  const auto stopped = [&stopping] { return stopping.load(); };
  ArticlePathsResult result;
  RunAbortable(
      stop, [&] { result = ReadArticlePaths(connection, request, collector, stopped, nullptr); },
      [&] {
        stopping.store(true);
        connection.Abort();
      },
      threads);
  return result;
}

// Whether the server counts as read for the exit status. A missing group or a Ctrl-C still does;
// any other outcome but kRead ends the command with kNothingAnswered.
bool Answered(ArticlePathsOutcome outcome) {
  return outcome == ArticlePathsOutcome::kRead || outcome == ArticlePathsOutcome::kNoSuchGroup ||
         outcome == ArticlePathsOutcome::kStopped;
}

}  // namespace

int RunArticlesCommand(std::span<const std::string> args) {
  return RunArticlesCommand(args, SystemThreads());
}

int RunArticlesCommand(std::span<const std::string> args, ThreadStarter& threads) {
  std::optional<std::string> server;
  std::vector<std::string> groups;
  int32_t articles = 500;
  std::optional<std::string> into;
  bool quiet = false;
  bool help = false;
  const std::vector<OptionRule> rules = {
      {"server", 0, true, [&](const std::string& v) { server = v; }},
      {"group", 0, true,
       [&](const std::string& v) {
         for (std::string& group : SplitNewsgroups(v))
           groups.push_back(std::move(group));
       }},
      {"", 'n', true, [&](const std::string& v) { articles = ReadWholeNumber(v, 1, 1000000000); }},
      {"into", 0, true, [&](const std::string& v) { into = v; }},
      {"quiet", 'q', false, [&](const std::string&) { quiet = true; }},
      {"help", 'h', false, [&](const std::string&) { help = true; }},
  };
  const CommandLine command_line = ReadCommandLine(kCommand, args, rules, help, kHelp);
  if (command_line.end_with)
    return *command_line.end_with;
  const std::vector<std::string>& operands = command_line.operands;
  std::string wrong;
  if (!operands.empty())
    wrong = "takes no operand, not '" + operands.front() + "'";
  else if (!server)
    wrong = "needs --server ENTRY";
  else if (groups.empty())
    wrong = "needs --group G";
  const std::optional<ServerEntry> entry =
      server ? ParseServerEntry(*server) : std::optional<ServerEntry>();
  if (wrong.empty() && !entry)
    wrong = "--server: '" + *server + "' is no server entry";
  if (!wrong.empty())
    return RejectCommandLine(kCommand, wrong);
  std::optional<std::vector<std::string>> read = ReadServerListInto(kCommand, into);
  if (!read)
    return kFileFailed;
  std::vector<std::string> list = std::move(*read);

  ArticlePathsRequest request;
  request.host = entry->host;
  request.port = entry->port;
  request.tls = entry->tls;
  request.groups = groups;
  request.articles = articles;
  request.read_timeout_ms = kReadTimeoutMs;
  PathServerCollector collector;
  const ArticlePathsResult result = ReadPaths(request, collector, StopSignal::Install(), threads);

  const KnownServers known(*server, collector.common_head(), list);
  std::vector<std::string> fresh;
  for (const PathServer& found : collector.servers()) {
    if (known.MarkOf(found.name) == ServerMark::kNew)
      fresh.push_back(found.name);
  }
  list.insert(list.end(), fresh.begin(), fresh.end());
  if (ShowAndKeepAdditions(kCommand, fresh, into, list) != kDone)
    return kFileFailed;
  for (const GroupPaths& group : result.groups) {
    if (group.outcome == ArticlePathsOutcome::kNoSuchGroup)
      Complain(kCommand, *server + ": no such group: " + group.group);
  }
  // Said also where no status line is shown: the names written are not all the Paths held.
  if (collector.names_over_limit() > 0) {
    Complain(kCommand, *server + ": kept only the first " +
                           std::to_string(PathServerCollector::kMaxServers) +
                           " server names found; the Paths held more");
  }
  if (!Answered(result.outcome)) {
    Complain(kCommand, *server + ": " + ArticlePathsEndText(result, collector.servers().size()));
    return kNothingAnswered;
  }
  if (ShouldShowProgress(quiet))
    Complain(kCommand, ArticlePathsEndText(result, collector.servers().size()));
  return kDone;
}

}  // namespace orvandel::cli
