// orvandel-cli newgroups: the window's new-newsgroup discovery over the server list, and with
// --merge the Update groups dialog's "Ok" into a master list.
#include <atomic>
#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/base/mutex.h"
#include "app/cli/arguments.h"
#include "app/cli/batch_run.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/history_access.h"
#include "app/cli/list_input.h"
#include "app/cli/output.h"
#include "app/cli/progress_bar.h"
#include "app/cli/stop_signal.h"
#include "app/groups/discovery_conversation.h"
#include "app/groups/discovery_on_engine.h"
#include "app/groups/master_list_merge.h"
#include "app/io/lines_file.h"
#include "app/io/server_entry.h"
#include "app/net/conversation_engine.h"

namespace orvandel::cli {

namespace {

constexpr char kCommand[] = "newgroups";

// The most days back: about 270 years, further than any newsgroup's age, and near enough that
// from any server's date the start date is one the request can name (year 0 on). A count
// beyond that start would leave every server unasked (the conversation sends no request for a
// start date it cannot name), and the run would end as if nothing were new.
constexpr int32_t kMaxDays = 100000;

constexpr char kHelp[] =
    "Usage: orvandel-cli newgroups [--servers FILE] [--days N] [--merge GROUPS_FILE]\n"
    "                              [-c N] [-t SECONDS] [--attempts N] [--port PORT] [-q]\n"
    "Asks every server of the list for the newsgroups created in the last N days and writes\n"
    "their names, one per line, in the order they came.\n"
    "\n"
    "  --servers FILE      the server list (default servers.txt)\n"
    "  --days N            how many days back (default 100, at most 100000)\n"
    "  --merge GROUPS_FILE merge the names into this master list (as the window's Update\n"
    "                      groups dialog does); the file is left as it is on any failure\n"
    "  -c, --connections N servers asked at the same time (default 15)\n"
    "  -t, --timeout SECONDS  time-out of each connection attempt and read (default 10;\n"
    "                      0 waits without limit)\n"
    "  --attempts N        connection attempts waiting for an answer at once, beside the\n"
    "                      connections (default 512)\n"
    "  --port PORT         the port of entries that name none (default 119)\n"
    "  -q, --quiet         no progress bar\n"
    "\n"
    "Ctrl-C stops asking; what was found is still written and merged; a second Ctrl-C ends\n"
    "at once.\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 usage error,\n"
    "3 no server answered, 130 a second Ctrl-C.\n";

struct NewgroupsCommandLine {
  std::string servers_file = "servers.txt";
  int32_t days = 100;
  std::optional<std::string> merge;
  int32_t connections = 15;
  int32_t attempts = kDefaultWaitingAttempts;  // connection attempts waiting at once
  int32_t timeout_seconds = 10;
  uint16_t plain_port = kNntpPort;
  bool quiet = false;
  bool help = false;
};

std::vector<OptionRule> OptionRules(NewgroupsCommandLine& line) {
  constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
  return {
      {"servers", 0, true, [&](const std::string& v) { line.servers_file = v; }},
      {"days", 0, true, [&](const std::string& v) { line.days = ReadWholeNumber(v, 0, kMaxDays); }},
      {"merge", 0, true, [&](const std::string& v) { line.merge = v; }},
      {"connections", 'c', true,
       [&](const std::string& v) { line.connections = ReadWholeNumber(v, 1, 10000); }},
      {"attempts", 0, true,
       [&](const std::string& v) { line.attempts = ReadWholeNumber(v, 1, 10000); }},
      {"timeout", 't', true,
       [&](const std::string& v) { line.timeout_seconds = ReadWholeNumber(v, 0, kMaxInt); }},
      {"port", 0, true,
       [&](const std::string& v) {
         line.plain_port = static_cast<uint16_t>(ReadWholeNumber(v, 1, 65535));
       }},
      {"quiet", 'q', false, [&](const std::string&) { line.quiet = true; }},
      {"help", 'h', false, [&](const std::string&) { line.help = true; }},
  };
}

// The names found by every conversation, in the order they came, and the counts the bar shows.
class FoundGroups {
 public:
  FoundGroups() = default;
  // Not copyable: each worker's listener holds a reference to the one object, and a copy would
  // split the names and counts.
  FoundGroups(const FoundGroups&) = delete;
  FoundGroups& operator=(const FoundGroups&) = delete;

  // Called from the workers' conversations. The name is copied into a string of its own, so the
  // caller's view need not last beyond the call.
  void Add(std::string_view name) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    names_.emplace_back(name);
  }
  // A server's conversation has ended; `answered`: it told its date.
  void ServerDone(bool answered) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    // The condition picks which of the two counters is raised, so each ended conversation is
    // counted exactly once.
    ++(answered ? answered_ : failed_);
  }
  // All figures are taken under one lock, so they agree with each other: 7 answered and 2 failed
  // give 9 done. The last field, the elapsed time, stays 0 for the caller to fill in.
  Progress Figures(size_t total) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    return Progress{answered_ + failed_, total, answered_, failed_, 0};
  }
  // Moves the list out, so it is good for one call. Discover makes it last, after AwaitPool has
  // returned.
  std::vector<std::string> TakeNames() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    return std::move(names_);
  }

 private:
  Mutex mutex_;                                        // guards what follows
  std::vector<std::string> names_ GUARDED_BY(mutex_);  // in the order found
  size_t answered_ GUARDED_BY(mutex_) = 0;             // servers that told their date
  size_t failed_ GUARDED_BY(mutex_) = 0;               // the others
};

// One server's side of the conversation's questions.
class ServerListener : public DiscoveryListener {
 public:
  ServerListener(const NewgroupsCommandLine& line, const std::atomic<bool>& stopping,
                 FoundGroups& found)
      : line_(line), stopping_(stopping), found_(found) {}

  std::optional<int32_t> ReadTimeoutSeconds() override { return line_.timeout_seconds; }
  // Being asked for the days doubles as the sign that the server told its date. It therefore
  // counts as answered even when no name follows.
  std::optional<int32_t> DaysBack() override {
    answered_ = true;
    return line_.days;
  }
  bool GoesOn() override { return !stopping_.load(); }
  bool Listed(std::string_view name) override {
    // A stopped run uses no name read after its stop, as the window's does not.
    if (stopping_.load())
      return false;
    found_.Add(name);
    return true;
  }
  bool answered() const { return answered_; }

 private:
  const NewgroupsCommandLine& line_;   // the days and the time-out
  const std::atomic<bool>& stopping_;  // Ctrl-C came
  FoundGroups& found_;                 // where the names go
  // A plain bool will do: the listener is a local of one `ask` call, which reads it after
  // AskForNewGroups has returned.
  bool answered_ = false;              // the server told its date
};

// Asks every server; returns the names found.
std::vector<std::string> Discover(const NewgroupsCommandLine& line,
                                  const std::vector<std::string>& entries, StopSignal& stop,
                                  size_t* answered, ThreadStarter& threads) {
  FoundGroups found;
  std::atomic<bool> stopping{false};
  const int64_t timeout_ms = int64_t{line.timeout_seconds} * 1000;
  ConversationEngine engine(threads);
  auto ask = [&](size_t position, AsyncLineConnection& connection) -> asio::awaitable<void> {
    const std::optional<ServerEntry> server = ParseServerEntry(entries[position], line.plain_port);
    ServerListener listener(line, stopping, found);
    if (server)
      co_await AskForNewGroupsOn(connection, *server, timeout_ms, listener);
    // A server cut off by Ctrl-C before it told its date neither answered nor failed.
    if (listener.answered() || !stopping.load())
      found.ServerDone(listener.answered());
  };
  ProgressBar bar(ShouldShowProgress(line.quiet));
  const auto start = std::chrono::steady_clock::now();
  auto figures = [&] {
    Progress progress = found.Figures(entries.size());
    progress.elapsed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
    return progress;
  };
  // The first Ctrl-C stops asking, as the dialog's "Stop" does.
  RunBatchToItsEnd(engine, entries.size(),
                   BatchLimits{line.connections, line.attempts, kDefaultAttemptGrace}, ask, stop,
                   stopping, [&] { bar.Show(figures()); });
  const Progress last = figures();
  bar.Finish(last);
  *answered = last.answered;
  return found.TakeNames();
}

// The Update groups dialog's "Ok": the names merged into the master list at `path`, which is
// left as it is on any failure. Returns the exit status.
int MergeInto(const std::string& path, std::vector<std::string> names) {
  if (names.empty())
    return kDone;
  MergeResult result = MergeWithMasterList(path, SortByCharacterOrder(std::move(names)));
  switch (result.status) {
    case MergeStatus::kMerged:
      break;
    case MergeStatus::kTooManyLines:
      Complain(kCommand, TooManyMergedLinesText(path));
      return kFileFailed;
    case MergeStatus::kMasterUnreadable:
      Complain(kCommand, "cannot read " + path + "; it is left as it is");
      return kFileFailed;
  }
  const WriteResult written = WriteFileReplacing(path, MasterListBytes(result.merged));
  if (!written.ok) {
    Complain(kCommand, "cannot write " + path + ": " + written.error);
    return kFileFailed;
  }
  return kDone;
}

}  // namespace

int RunNewgroupsCommand(std::span<const std::string> args) {
  return RunNewgroupsCommand(args, SystemThreads());
}

int RunNewgroupsCommand(std::span<const std::string> args, ThreadStarter& threads) {
  NewgroupsCommandLine line;
  const CommandLine command_line =
      ReadCommandLine(kCommand, args, OptionRules(line), line.help, kHelp);
  if (command_line.end_with)
    return *command_line.end_with;
  const std::vector<std::string>& operands = command_line.operands;
  if (!operands.empty())
    return RejectCommandLine(kCommand, "takes no operand, not '" + operands.front() + "'");
  std::optional<std::vector<std::string>> servers = ReadListFile(kCommand, line.servers_file);
  if (!servers)
    return kFileFailed;
  if (servers->empty()) {
    Complain(kCommand, "no servers in " + line.servers_file);
    return kNothingAnswered;
  }
  // A banned server is never asked; the list file stays as it is.
  SkipBannedServersOf(kCommand, *servers);

  StopSignal& stop = StopSignal::Install();
  size_t answered = 0;
  std::vector<std::string> names = Discover(line, *servers, stop, &answered, threads);
  std::string printed;
  for (const std::string& name : names)
    printed += name + "\n";
  const WriteResult shown = WriteStandardOutput(printed);
  if (line.merge) {
    const int merged = MergeInto(*line.merge, std::move(names));
    if (merged != kDone)
      return merged;
  }
  if (!shown.ok) {
    Complain(kCommand, "cannot write standard output: " + shown.error);
    return kFileFailed;
  }
  if (answered == 0) {
    Complain(kCommand, "no server answered");
    return kNothingAnswered;
  }
  return kDone;
}

}  // namespace orvandel::cli
