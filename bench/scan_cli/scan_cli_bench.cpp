// Scans of N loopback servers, plain and inside TLS, through the real window (offscreen) and
// through orvandel-cli run as a process, with 15 and with 200 connections. Every server answers
// each reply d ms after the line it answers (the benchmarks' delayed server; inside TLS the
// handshake at once, with a self-signed ECDSA P-256 certificate that each probe checks against the
// system's authorities); the servers run in a child process, so their CPU is not counted. Prints,
// per N and w, each scan's median wall time beside the ideal time (one server's whole conversation
// of the same kind, measured in this process, times ceil(N / w)) as a ratio, and the CPU time per
// probed server (the window's process; the tool's process). Beside the plain scans, the floor:
// the same conversations held by a minimal event-driven client (what any client reaches on this
// machine; its wall time and CPU per server), and the tool started and ended with nothing to scan
// (what its start and end cost).
//   bench_scan_cli DELAY_MS RUNS N...
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/scan/probe.h"
#include "app/shell/main_window.h"
#include "bench/support/event_driven_client.h"
#include "bench/support/loopback_probe.h"
#include "bench/support/scan_window.h"
#include "bench/support/server_child.h"
#include "bench/support/timing.h"
#include "tests/support/temp_dir.h"

namespace {

using orvandel::bench::Clock;
using orvandel::bench::CpuSeconds;
using orvandel::bench::MedianByWall;
using orvandel::bench::ServerChild;

const std::vector<std::string> kGroups = {"alt.test"};

using Kind = orvandel::bench::ServerKind;

const char* KindName(Kind kind) {
  return kind == Kind::kTls ? "TLS" : "plain";
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The server list entry of the fake server on `port`: a bare address for plain NNTP (the
// window's and the tool's port of entries that name none is set to `port`), an nntps:// address
// for TLS.
std::string Entry(Kind kind, uint16_t port) {
  return kind == Kind::kTls ? "nntps://127.0.0.1:" + std::to_string(port) : "127.0.0.1";
}

// The results lines of one answering server's block: head, banner, the TLS verdict, the group,
// the separator.
int BlockLines(Kind kind) {
  return kind == Kind::kTls ? 5 : 4;
}

// A probe of the fake server on `port` as a scan makes it.
orvandel::ProbeRequest LoopbackRequest(Kind kind, uint16_t port) {
  return orvandel::bench::ScanProbeRequest(Entry(kind, port), port, kGroups);
}

struct ScanFigures {
  double wall = 0;  // seconds from the start to the end of the scan
  double cpu = 0;   // seconds of the scanning process's CPU meanwhile
  double own = 0;   // orvandel-cli: the scan's time as the tool reports it (JSON elapsed_ms)
};

// A scan through the real window: "Start" to "Stopped ".
ScanFigures WindowScan(Kind kind, uint16_t port, int servers, int workers) {
  orvandel::bench::ScanWindow scan(port, Entry(kind, port), servers, kGroups, workers);
  orvandel::MainWindow& window = scan.window;
  // The window's start-up work done first, as before a user presses "Start".
  for (const auto until = Clock::now() + std::chrono::milliseconds(100); Clock::now() < until;)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  QEventLoop loop;
  QTimer timer;
  timer.setInterval(1);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (window.searchServersPage.scanStatusLabel.Text() == "Stopped ")
      loop.quit();
  });
  const double cpu_start = CpuSeconds();
  const auto start = Clock::now();
  window.searchServersPage.startButton.click();
  timer.start();
  loop.exec();
  ScanFigures figures{Seconds(Clock::now() - start), CpuSeconds() - cpu_start};
  QApplication::processEvents();
  window.searchServersPage.resultsList.Flush();
  if (window.searchServersPage.serverLogList.Count() != servers ||
      window.searchServersPage.resultsList.Count() != BlockLines(kind) * servers) {
    std::fprintf(stderr, "window scan: %d of %d servers logged, %d results lines\n",
                 window.searchServersPage.serverLogList.Count(), servers,
                 window.searchServersPage.resultsList.Count());
    std::exit(1);
  }
  return figures;
}

// The number after `key` in `json`, or -1.
double JsonNumber(const std::string& json, const std::string& key) {
  const size_t at = json.find("\"" + key + "\": ");
  return at == std::string::npos ? -1 : std::atof(json.c_str() + at + key.size() + 4);
}

// Runs orvandel-cli with `argv` and waits for it; its wall and CPU time from start to end, and
// its wait status in `status`. Ends this process when the tool cannot be started.
ScanFigures RunTool(const char* const* argv, const posix_spawn_file_actions_t* actions,
                    int* status) {
  const auto start = Clock::now();
  pid_t pid = -1;
  if (::posix_spawn(&pid, ORVANDEL_CLI_PATH, actions, nullptr, const_cast<char* const*>(argv),
                    environ) != 0) {
    std::fprintf(stderr, "cannot start orvandel-cli\n");
    std::exit(1);
  }
  rusage usage{};
  ::wait4(pid, status, 0, &usage);
  return ScanFigures{Seconds(Clock::now() - start), CpuSeconds(usage)};
}

// orvandel-cli started and ended with nothing to scan ("scan --help"): the cost of its start and
// end alone.
ScanFigures CliStartAndEnd() {
  const char* const argv[] = {"orvandel-cli", "scan", "--help", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  int status = 0;
  const ScanFigures figures = RunTool(argv, &actions, &status);
  posix_spawn_file_actions_destroy(&actions);
  return figures;
}

// A scan through orvandel-cli, from its start to its end.
ScanFigures CliScan(Kind kind, uint16_t port, int servers, int workers) {
  orvandel::test_support::TempDir dir;
  std::string list;
  for (int k = 0; k < servers; ++k)
    list += Entry(kind, port) + "\r\n";
  orvandel::test_support::WriteBytes(dir.File("servers.txt"), list);
  orvandel::test_support::WriteBytes(dir.File("test.txt"), "alt.test\r\n");
  const std::string connections = std::to_string(workers), plain_port = std::to_string(port);
  // Started with posix_spawn: a fork of this process would copy the window's address space
  // first, a cost that a shell or cron starting the tool does not pay.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  const char* const argv[] = {
      "orvandel-cli",     "scan",     "-q",   "-c", connections.c_str(), "-t",   "10", "--port",
      plain_port.c_str(), "--format", "json", "-o", "out.json",          nullptr};
  int status = 0;
  ScanFigures figures = RunTool(argv, &actions, &status);
  posix_spawn_file_actions_destroy(&actions);
  const std::string json = orvandel::test_support::ReadBytes(dir.File("out.json"));
  figures.own = JsonNumber(json, "elapsed_ms") / 1000;
  const double answered = JsonNumber(json, "answered");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answered != servers) {
    std::fprintf(stderr, "orvandel-cli scan: status %d, %.0f of %d servers answered\n", status,
                 answered, servers);
    std::exit(1);
  }
  return figures;
}

using Scan = ScanFigures (*)(Kind, uint16_t, int, int);

// The median of `runs` scans (by wall time), each against a fresh server.
ScanFigures MedianScan(const ServerChild& child, Scan scan, Kind kind, int servers, int workers,
                       int runs) {
  return MedianByWall(runs, [&] { return scan(kind, child.FreshServer(kind), servers, workers); });
}

// The floor beside a plain scan of `servers` servers, `workers` at a time: a minimal
// event-driven client's scan sending `floor_commands`, and the tool's start and end without a
// scan.
void PrintFloor(const ServerChild& child, const std::vector<std::string>& floor_commands,
                int servers, int workers, int runs, double ideal) {
  const int loops = std::min(workers, 8);
  const auto floor = MedianByWall(runs, [&] {
    return orvandel::bench::EventDrivenScan(child.FreshServer(Kind::kPlain), servers, workers,
                                            loops, floor_commands);
  });
  const ScanFigures start_and_end = MedianByWall(runs, CliStartAndEnd);
  std::printf(
      "  floor: a minimal event-driven client on %d threads %.1f ms, ratio %.3f, CPU per server "
      "%.0f us; orvandel-cli started and ended without a scan %.1f ms (%.3f of the ideal), CPU "
      "%.1f ms\n",
      loops, floor.wall * 1000, floor.wall / ideal, floor.cpu / servers * 1e6,
      start_and_end.wall * 1000, start_and_end.wall / ideal, start_and_end.cpu * 1000);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s DELAY_MS RUNS N...\n", argv[0]);
    return 2;
  }
  const int delay_ms = std::atoi(argv[1]);
  const int runs = std::atoi(argv[2]);
  std::vector<int> sizes;
  for (int k = 3; k < argc; ++k)
    sizes.push_back(std::atoi(argv[k]));
  const ServerChild child(delay_ms);  // before any thread of this process exists

  QApplication application(argc, argv);
  double conversation[2];
  for (const Kind kind : {Kind::kPlain, Kind::kTls}) {
    conversation[kind == Kind::kTls] =
        orvandel::bench::ConversationSeconds(LoopbackRequest(kind, child.FreshServer(kind)), 30);
    std::printf("one %s conversation with a loopback server, each reply after %d ms: %.2f ms\n",
                KindName(kind), delay_ms, conversation[kind == Kind::kTls] * 1000);
  }
  const std::vector<std::string> floor_commands =
      orvandel::bench::ProbeCommands(kGroups[0], conversation[0], delay_ms);
  for (const int servers : sizes) {
    for (const int workers : {15, 200}) {
      const int rounds = (servers + workers - 1) / workers;
      for (const Kind kind : {Kind::kPlain, Kind::kTls}) {
        const double ideal = conversation[kind == Kind::kTls] * rounds;
        const ScanFigures window = MedianScan(child, WindowScan, kind, servers, workers, runs);
        const ScanFigures cli = MedianScan(child, CliScan, kind, servers, workers, runs);
        std::printf(
            "N = %d, w = %d, %s: ideal %.1f ms; window %.1f ms, ratio %.3f, CPU per server %.0f "
            "us; orvandel-cli %.1f ms, ratio %.3f, CPU per server %.0f us (its own elapsed_ms "
            "%.1f, ratio %.3f)\n",
            servers, workers, KindName(kind), ideal * 1000, window.wall * 1000, window.wall / ideal,
            window.cpu / servers * 1e6, cli.wall * 1000, cli.wall / ideal, cli.cpu / servers * 1e6,
            cli.own * 1000, cli.own / ideal);
        if (kind == Kind::kPlain)
          PrintFloor(child, floor_commands, servers, workers, runs, ideal);
        std::fflush(stdout);
      }
    }
  }
  return 0;
}
