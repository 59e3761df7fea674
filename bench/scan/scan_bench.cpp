// Scan throughput: N "servers" (all 127.0.0.1, one fake listener in a child process, so its CPU
// is not counted) that answer every reply d ms after the line it answers, scanned through the real
// window, shown on the Search Servers page as a user watches it, with w workers. Prints, per N
// and w, the median wall time of the scans beside the ideal time (conversation time of one
// server x ceil(N / w)), the parent's CPU time per probed server and the window thread's share
// of it, the number of insert events the results list's model saw for the N blocks, and the
// longest pause of the GUI thread's event loop during the scan; beside the scan, the same probes
// on a conversation engine of their own without the window, made at the start and made
// beforehand (what making the engine's threads costs), and the same conversations held by a
// minimal event-driven client (bench/support/event_driven_client.h): the floor any client
// reaches on this machine. Runs
// on whatever platform Qt is given (offscreen, or xcb on a display); --figures appends one line per
// N and w to FILE:
//   PLATFORM N W WALL_MS IDEAL_MS CPU_US_PER_SERVER WINDOW_THREAD_US_PER_SERVER
//   bench_scan [--figures FILE] DELAY_MS RUNS N...
// With --silent, lists of mostly silent addresses instead: N entries, PERCENT % of them an
// address that never answers a connection attempt (a loopback listener whose full accept queue
// drops every SYN), the rest fast servers, scanned through the window with the time-out T and
// each connections setting W, beside an asyncio scanner of the same list in the same run:
//   bench_scan --silent DELAY_MS T N PERCENT W...
#include <QAbstractItemModel>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "app/net/conversation_engine.h"
#include "app/scan/probe.h"
#include "app/scan/probe_conversation.h"
#include "app/shell/main_window.h"
#include "bench/support/asyncio_peer.h"
#include "bench/support/event_driven_client.h"
#include "bench/support/loopback_probe.h"
#include "bench/support/scan_window.h"
#include "bench/support/server_child.h"
#include "bench/support/timing.h"
#include "tests/support/program_threads.h"
#include "tests/support/silent_address.h"

namespace {

using orvandel::bench::CpuSeconds;
using orvandel::bench::MedianByWall;
using orvandel::bench::ServerChild;

const std::vector<std::string> kGroups = {"alt.test"};

// The epoll loops of the event-driven floor: more gain nothing here (measured 4, 8 and 15).
constexpr int kFloorLoops = 8;

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A probe of the fake server on loopback, as the window's scan makes it.
orvandel::ProbeRequest LoopbackRequest(uint16_t port) {
  return orvandel::bench::ScanProbeRequest("127.0.0.1", port, kGroups);
}

struct BareFigures {
  double wall = 0;  // seconds from the first probe's start to the last one's end
  double cpu = 0;   // seconds of this process's CPU meanwhile
};

// The same N probes on a conversation engine of their own, w at a time, without the window: what
// the probes alone take, the engine's making included (as the window's first "Start" makes its
// engine). With `started_beforehand` the engine is made first and the clock starts when the
// batch does: what the probes take on loops that already run.
BareFigures BareProbes(uint16_t port, int servers, int workers, bool started_beforehand) {
  double start = NowSeconds();
  double cpu_start = CpuSeconds();
  std::optional<orvandel::ConversationEngine> engine;
  engine.emplace();
  if (started_beforehand) {
    start = NowSeconds();
    cpu_start = CpuSeconds();
  }
  const orvandel::ProbeRequest request = LoopbackRequest(port);
  orvandel::BatchLimits limits;
  limits.conversations = workers;
  std::promise<void> ended;
  engine->Start(
      static_cast<size_t>(servers), limits,
      [&request](size_t, orvandel::AsyncLineConnection& connection) -> asio::awaitable<void> {
        co_await orvandel::ProbeOn(connection, request, [] { return false; });
      },
      [&ended] { ended.set_value(); });
  ended.get_future().wait();
  const BareFigures figures{NowSeconds() - start, CpuSeconds() - cpu_start};
  engine.reset();
  return figures;
}

// The median of `runs` bare runs (by wall time), each against fresh servers.
BareFigures MedianBare(const ServerChild& child, int servers, int workers, int runs,
                       bool started_beforehand) {
  return MedianByWall(
      runs, [&] { return BareProbes(child.FreshServer(), servers, workers, started_beforehand); });
}

struct ScanFigures {
  double wall = 0;           // seconds from "Start" to "Stopped "
  double cpu = 0;            // seconds of this process's CPU meanwhile
  double gui_cpu = 0;        // of which the GUI thread's
  double start_handler = 0;  // seconds the "Start" handler took (it starts every worker)
  int insert_events = 0;     // rowsInserted signals of the results list's model
  int lines = 0;             // lines in the results list box at the end
  double longest_pause = 0;  // seconds: the longest gap between two event-loop turns
};

ScanFigures RunScan(uint16_t port, int servers, int workers) {
  orvandel::bench::ScanWindow scan(port, "127.0.0.1", servers, kGroups, workers);
  orvandel::MainWindow& window = scan.window;
  ScanFigures figures;
  QObject::connect(window.searchServersPage.resultsList.model(), &QAbstractItemModel::rowsInserted,
                   [&figures] { ++figures.insert_events; });
  window.show();
  window.ShowSearchServersPage();  // the Search Servers page, with the results list box
  // Until the window is on the screen and painted once.
  for (const double until = NowSeconds() + 0.1; NowSeconds() < until;)
    QApplication::processEvents(QEventLoop::AllEvents, 10);

  // The event loop sleeps until something arrives; a 1 ms timer looks at the label and
  // measures how late each of its turns comes.
  QEventLoop loop;
  QTimer timer;
  timer.setInterval(1);
  double last_turn = 0;
  double start = 0;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const double now = NowSeconds();
    figures.longest_pause = std::max(figures.longest_pause, now - last_turn);
    last_turn = now;
    if (window.searchServersPage.scanStatusLabel.Text() == "Stopped " || now - start > 600)
      loop.quit();
  });
  const double cpu_start = CpuSeconds();
  const double gui_cpu_start = CpuSeconds(RUSAGE_THREAD);
  start = NowSeconds();
  last_turn = start;
  window.searchServersPage.startButton.click();
  figures.start_handler = NowSeconds() - start;
  timer.start();
  loop.exec();
  timer.stop();
  if (window.searchServersPage.scanStatusLabel.Text() != "Stopped ") {
    std::fprintf(stderr, "scan did not end\n");
    std::exit(1);
  }
  figures.wall = NowSeconds() - start;
  figures.cpu = CpuSeconds() - cpu_start;
  figures.gui_cpu = CpuSeconds(RUSAGE_THREAD) - gui_cpu_start;
  QApplication::processEvents();
  window.searchServersPage.resultsList.Flush();
  figures.lines = window.searchServersPage.resultsList.Count();
  return figures;
}

// The median scan of `runs` (by wall time), each against fresh servers.
ScanFigures MedianScan(const ServerChild& child, int servers, int workers, int runs) {
  return MedianByWall(runs, [&] { return RunScan(child.FreshServer(), servers, workers); });
}

// The goal of wall / ideal the scan is held to, or 0 where none is set.
double WallGoal(int servers, int workers) {
  if (workers < 200)
    return 0;
  return servers <= 200 ? 1.10 : 1.05;
}

}  // namespace

// The --silent runs: the window's scan, "Start" to "Stopped ", beside the asyncio peer.
int SilentMain(int argc, char** argv, const std::vector<std::string>& args) {
  if (args.size() < 5) {
    std::fprintf(stderr, "usage: %s --silent DELAY_MS T N PERCENT W...\n", argv[0]);
    return 2;
  }
  const ServerChild child(std::atoi(args[0].c_str()));  // before any thread of this process
  const std::string timeout = args[1];
  const int servers = std::atoi(args[2].c_str());
  const int percent = std::atoi(args[3].c_str());
  const orvandel::test_support::SilentAddress silent;
  if (!silent.Silent()) {
    std::fprintf(stderr, "the silent address answers: no silent case on this machine\n");
    return 1;
  }
  QApplication application(argc, argv);
  const std::string silent_entry = "127.0.0.1:" + std::to_string(silent.port());
  for (size_t k = 4; k < args.size(); ++k) {
    const int workers = std::atoi(args[k].c_str());
    const uint16_t port = child.FreshServer();
    std::vector<std::string> entries;
    std::string list;
    for (int entry = 0; entry < servers; ++entry) {
      entries.push_back(entry % 100 < percent ? silent_entry : "127.0.0.1");
      list += entries.back() + "\r\n";
    }
    orvandel::bench::ScanWindow scan(port, "127.0.0.1", 1, kGroups, workers);
    orvandel::MainWindow& window = scan.window;
    window.findServersPage.serverList.Replace(entries);
    window.searchServersPage.timeoutField.setText(QString::fromStdString(timeout));
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(5);
    int most_threads = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      most_threads = std::max(most_threads, orvandel::test_support::ThreadsOfThisProcess());
      if (window.searchServersPage.scanStatusLabel.Text() == "Stopped ")
        loop.quit();
    });
    const auto start = std::chrono::steady_clock::now();
    window.searchServersPage.startButton.click();
    timer.start();
    loop.exec();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    orvandel::test_support::WriteBytes(scan.fixture.dir.File("peer_servers.txt"), list);
    const orvandel::bench::PeerFigures peer =
        orvandel::bench::RunAsyncioPeer(scan.fixture.dir.path(), "peer_servers.txt", port, timeout);
    std::printf(
        "window, N = %d, %d %% silent, time-out %s s, w = %d: %.2f s, %d threads at most; asyncio, "
        "all at once, one thread: %.2f s (%d answered); ratio %.3f\n",
        servers, percent, timeout.c_str(), workers, wall, most_threads, peer.wall, peer.answered,
        wall / peer.wall);
    std::fflush(stdout);
  }
  return 0;
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--silent")
    return SilentMain(argc, argv, std::vector<std::string>(args.begin() + 1, args.end()));
  std::string figures_file;
  if (args.size() >= 2 && args[0] == "--figures") {
    figures_file = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: %s [--figures FILE] DELAY_MS RUNS N...\n", argv[0]);
    return 2;
  }
  const int delay_ms = std::atoi(args[0].c_str());
  const int runs = std::atoi(args[1].c_str());
  std::vector<int> sizes;
  for (size_t k = 2; k < args.size(); ++k)
    sizes.push_back(std::atoi(args[k].c_str()));
  const ServerChild child(delay_ms);  // before any thread of this process exists

  QApplication application(argc, argv);
  const std::string platform = QGuiApplication::platformName().toStdString();
  const double conversation =
      orvandel::bench::ConversationSeconds(LoopbackRequest(child.FreshServer()), 50);
  std::printf("scan of loopback servers on %s, each reply after %d ms; one conversation %.2f ms\n",
              platform.c_str(), delay_ms, conversation * 1000);
  for (int servers : sizes) {
    for (int workers : {15, 200}) {
      // Short scans vary more from run to run: more of them for the median.
      const int scans = servers <= 200 ? 5 * runs : runs;
      const ScanFigures median = MedianScan(child, servers, workers, scans);
      const BareFigures bare = MedianBare(child, servers, workers, scans, false);
      const BareFigures beforehand = MedianBare(child, servers, workers, scans, true);
      const int loops = std::min(workers, kFloorLoops);
      const auto floor = MedianByWall(scans, [&] {
        return orvandel::bench::EventDrivenScan(
            child.FreshServer(), servers, workers, loops,
            orvandel::bench::ProbeCommands(kGroups[0], conversation, delay_ms));
      });
      const int rounds = (servers + workers - 1) / workers;
      const double ideal = conversation * rounds;
      const int blocks = median.lines / 4;
      char goal[32] = "";
      if (WallGoal(servers, workers) > 0)
        std::snprintf(goal, sizeof goal, " (goal <= %.2f)", WallGoal(servers, workers));
      std::printf(
          "N = %d, w = %d: scan %.1f ms, ideal %.1f ms, ratio %.3f%s  (the same probes on an "
          "engine of their own without the window: %.1f ms, ratio %.3f; on an engine made "
          "beforehand: %.1f ms, ratio %.3f)\n",
          servers, workers, median.wall * 1000, ideal * 1000, median.wall / ideal, goal,
          bare.wall * 1000, bare.wall / ideal, beforehand.wall * 1000, beforehand.wall / ideal);
      std::printf(
          "  cpu per probed server: %.0f us (window thread %.0f us); probes alone %.0f us\n",
          median.cpu / servers * 1e6, median.gui_cpu / servers * 1e6, bare.cpu / servers * 1e6);
      std::printf(
          "  floor: a minimal event-driven client on %d threads, %.1f ms, ratio %.3f, cpu per "
          "server %.0f us\n",
          loops, floor.wall * 1000, floor.wall / ideal, floor.cpu / servers * 1e6);
      std::printf(
          "  results list box: %d blocks (%d lines) reached the widget's model in %d "
          "insertions; longest GUI pause %.1f ms; \"Start\" took %.1f ms\n",
          blocks, median.lines, median.insert_events, median.longest_pause * 1000,
          median.start_handler * 1000);
      if (!figures_file.empty()) {
        if (std::FILE* out = std::fopen(figures_file.c_str(), "a")) {
          std::fprintf(out, "%s %d %d %.3f %.3f %.1f %.1f\n", platform.c_str(), servers, workers,
                       median.wall * 1000, ideal * 1000, median.cpu / servers * 1e6,
                       median.gui_cpu / servers * 1e6);
          std::fclose(out);
        }
      }
    }
  }
  return 0;
}
