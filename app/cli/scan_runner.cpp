#include "app/cli/scan_runner.h"

#include <atomic>
#include <utility>

#include "app/base/mutex.h"
#include "app/cli/batch_run.h"
#include "app/cli/output.h"
#include "app/net/conversation_engine.h"
#include "app/scan/netrc_logins.h"
#include "app/scan/probe.h"
#include "app/scan/probe_conversation.h"

namespace orvandel::cli {

namespace {

int64_t MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// The results of one scan as its conversations fill them.
class ScanRecord {
 public:
  explicit ScanRecord(ScanResults& results) : results_(results) {}
  ScanRecord(const ScanRecord&) = delete;
  ScanRecord& operator=(const ScanRecord&) = delete;

  // Keeps what the probe of server `position` learned, by the window's rule (KeepOfProbe);
  // `stopped`: Ctrl-C came before it ended.
  void Keep(size_t position, ProbeResult probe, bool stopped) EXCLUDES(mutex_) {
    const ProbeKeep keep = KeepOfProbe(probe, stopped);
    MutexLock lock(mutex_);
    ServerResult& server = results_.servers[position];
    server.found = probe.found;
    server.certificate = probe.row.tls;
    server.speed = probe.speed;
    server.facts = std::move(probe.facts);
    if (keep.row)
      server.row = std::move(probe.row);
    if (keep.block)
      results_.block_order.push_back(position);
    server.status = Status(probe, keep);
    if (server.status == ServerStatus::kAnswered)
      ++answered_;
    else if (server.status != ServerStatus::kNotScanned)
      ++failed_;
    if (probe.outcome == ProbeOutcome::kRefused)
      server.refusal = std::move(probe.greeting_text);
  }

  // Keeps a line of the list that names no server: it fails as an unknown host does.
  void KeepNoEntry(size_t position) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    results_.servers[position].status = ServerStatus::kFailed;
    ++failed_;
  }

  Progress Figures() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    // A server cut off by Ctrl-C is not done: it is "not scanned", as the outputs say.
    return Progress{answered_ + failed_, results_.servers.size(), answered_, failed_, 0};
  }

 private:
  // How the server answered; a failure the rule does not count (the stop's doing) and a halted
  // probe leave it not scanned.
  static ServerStatus Status(const ProbeResult& probe, const ProbeKeep& keep) {
    if (!keep.counts)
      return ServerStatus::kNotScanned;
    switch (probe.outcome) {
      case ProbeOutcome::kAnswered:
        return ServerStatus::kAnswered;
      case ProbeOutcome::kRefused:
        return ServerStatus::kRefused;
      case ProbeOutcome::kUnreadableGreeting:
        return ServerStatus::kUnreadableGreeting;
      case ProbeOutcome::kFailed:
      case ProbeOutcome::kHalted:
        break;
    }
    return ServerStatus::kFailed;
  }

  Mutex mutex_;  // guards what follows and the servers of results_
  ScanResults& results_ GUARDED_BY(mutex_);
  size_t answered_ GUARDED_BY(mutex_) = 0;  // servers answered
  size_t failed_ GUARDED_BY(mutex_) = 0;    // servers refused, unreadable or failed
};

}  // namespace

ScanResults RunScan(const ScanSettings& settings, std::vector<std::string> entries,
                    std::vector<std::string> groups, StopSignal& stop, ProgressBar& bar,
                    ThreadStarter& threads) {
  ScanResults results;
  results.settings = settings;
  results.groups = std::move(groups);
  results.servers.resize(entries.size());
  for (size_t k = 0; k < entries.size(); ++k) {
    ServerResult& server = results.servers[k];
    server.entry = std::move(entries[k]);
    server.server = ParseServerEntry(server.entry, settings.plain_port);
    server.row = EmptyResultRow(results.groups.size());
  }
  results.started = std::chrono::system_clock::now();
  const auto start = std::chrono::steady_clock::now();

  // A netrc file that is refused is said once; the scan goes on without its logins.
  std::string netrc_problem;
  const ScanLogins logins = ReadScanLogins(settings.netrc_file, settings.netrc_named,
                                           settings.login_in_clear, &netrc_problem);
  if (!netrc_problem.empty())
    Complain("scan", netrc_problem + "; no logins are given");

  ScanRecord record(results);
  std::atomic<bool> stopping{false};
  const int64_t timeout_ms = static_cast<int64_t>(settings.timeout_seconds) * 1000;
  ConversationEngine engine(threads);
  auto probe = [&](size_t position, AsyncLineConnection& connection) -> asio::awaitable<void> {
    const ServerResult& server = results.servers[position];  // entries are fixed by now
    if (!server.server) {
      record.KeepNoEntry(position);
      co_return;
    }
    ProbeRequest request = ProbeRequestFor(server.entry, *server.server);
    request.read_timeout_ms = timeout_ms;
    request.groups = results.groups;
    HostLogin given = LoginForHost(logins, request.host);
    request.login = std::move(given.login);
    request.password_in_clear = given.in_clear;
    ProbeResult result = co_await ProbeOn(connection, request, [&] { return stopping.load(); });
    record.Keep(position, std::move(result), stopping.load());
  };
  auto figures = [&] {
    Progress progress = record.Figures();
    progress.elapsed_ms = MillisecondsSince(start);
    return progress;
  };
  // The first Ctrl-C stops the scan as the window's "Stop" does.
  RunBatchToItsEnd(engine, results.servers.size(),
                   BatchLimits{settings.connections, settings.attempts, kAttemptGrace}, probe, stop,
                   stopping, [&] { bar.Show(figures()); });
  results.stopped = stopping.load();
  results.elapsed_ms = MillisecondsSince(start);
  bar.Finish(figures());
  return results;
}

}  // namespace orvandel::cli
