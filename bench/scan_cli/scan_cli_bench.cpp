// Scans of N loopback servers, plain and inside TLS, through the real window (offscreen) and
// through orvandel-cli run as a process, with 15 and with 200 connections. Every server answers
// each reply d ms after the line it answers (bench/scan's delayed server; inside TLS the handshake
// at once, with a self-signed ECDSA P-256 certificate that each probe checks against the system's
// authorities); the servers run in a child process, so their CPU is not counted. Prints, per N and
// w, each scan's median wall time beside the ideal time (one server's whole conversation of the
// same kind, measured in this process, times ceil(N / w)) as a ratio, and the CPU time per probed
// server (the window's process; the tool's process).
//   bench_scan_cli DELAY_MS RUNS N...
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/scan/probe.h"
#include "app/shell/main_window.h"
#include "bench/scan/delayed_nntp_server.h"
#include "bench/scan_cli/delayed_nntps_server.h"
#include "bench/support/timing.h"
#include "tests/support/recording_interaction.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"

namespace {

using orvandel::bench::Clock;

const std::vector<std::string> kGroups = {"alt.test"};

enum class Kind : char { kPlain = 'p', kTls = 't' };

const char* KindName(Kind kind) {
  return kind == Kind::kTls ? "TLS" : "plain";
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The child: each byte read from `commands` starts fresh servers of that kind on one port
// (written to `ports`), which serve until the next byte or the end of `commands`; the end ends
// the child. Several threads share the port, so serving 200 conversations at once is not one
// thread's work.
[[noreturn]] void ServeInChild(int commands, int ports, int delay_ms) {
  constexpr int kServingThreads = 8;
  const auto identity = orvandel::testing::MakeCertificate({});
  const auto context = orvandel::testing::MakeServerContext(identity);
  char command;
  while (::read(commands, &command, 1) == 1) {
    std::vector<std::thread> threads;
    uint16_t port = 0;
    for (int k = 0; k < kServingThreads; ++k) {
      auto serve = [&](auto server) {
        port = server->port();
        threads.emplace_back([server = std::move(server), commands] { server->Run(commands); });
      };
      if (command == static_cast<char>(Kind::kTls)) {
        serve(std::make_unique<orvandel::bench::DelayedNntpsServer>(context.get(), delay_ms, port));
      } else {
        serve(std::make_unique<orvandel::bench::DelayedNntpServer>(delay_ms, port));
      }
    }
    if (::write(ports, &port, sizeof port) != sizeof port)
      break;
    for (auto& thread : threads)
      thread.join();
  }
  std::_Exit(0);
}

struct Child {
  pid_t pid = -1;
  int commands = -1;  // write end
  int ports = -1;     // read end

  uint16_t FreshServer(Kind kind) const {
    const char command = static_cast<char>(kind);
    uint16_t port = 0;
    if (::write(commands, &command, 1) != 1 || ::read(ports, &port, sizeof port) != sizeof port) {
      std::fprintf(stderr, "fake server child failed\n");
      std::exit(1);
    }
    return port;
  }
  void End() {
    ::close(commands);
    ::waitpid(pid, nullptr, 0);
  }
};

Child StartChild(int delay_ms) {
  int to_child[2], from_child[2];
  if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0)
    std::exit(1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(to_child[1]);
    ::close(from_child[0]);
    ServeInChild(to_child[0], from_child[1], delay_ms);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  return Child{pid, to_child[1], from_child[0]};
}

double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return CpuSeconds(usage);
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

// One server's whole conversation, probed one after the other: the reference time.
double ConversationSeconds(Kind kind, uint16_t port, int probes) {
  const std::string entry = Entry(kind, port);
  const auto start = Clock::now();
  for (int k = 0; k < probes; ++k) {
    orvandel::LineConnection connection;
    orvandel::ProbeRequest request =
        orvandel::ProbeRequestFor(entry, *orvandel::ParseServerEntry(entry, port));
    request.read_timeout_ms = 10000;
    request.groups = kGroups;
    if (orvandel::ProbeServer(connection, request, [] { return false; }).outcome !=
        orvandel::ProbeOutcome::kAnswered) {
      std::fprintf(stderr, "reference probe failed\n");
      std::exit(1);
    }
  }
  return Seconds(Clock::now() - start) / probes;
}

struct ScanFigures {
  double wall = 0;  // seconds from the start to the end of the scan
  double cpu = 0;   // seconds of the scanning process's CPU meanwhile
  double own = 0;   // orvandel-cli: the scan's time as the tool reports it (JSON elapsed_ms)
};

// A scan through the real window: "Start" to "Stopped ".
ScanFigures WindowScan(Kind kind, uint16_t port, int servers, int workers) {
  orvandel::testing::TempDir dir;
  orvandel::testing::RecordingInteraction ui;
  orvandel::MainWindowOptions options;
  options.data_dir = dir.path();
  options.nntp_port = port;
  options.interaction = &ui;
  orvandel::MainWindow window(options);
  window.findServersPage.serverList.Replace(
      std::vector<std::string>(static_cast<size_t>(servers), Entry(kind, port)));
  window.defineNewsgroupsPage.requiredList.Replace(kGroups);
  window.searchServersPage.timeoutField.setText("10");
  window.searchServersPage.connectionsField.setText(QString::number(workers));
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
  const double cpu_start = ProcessCpuSeconds();
  const auto start = Clock::now();
  window.searchServersPage.startButton.click();
  timer.start();
  loop.exec();
  ScanFigures figures{Seconds(Clock::now() - start), ProcessCpuSeconds() - cpu_start};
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

// A scan through orvandel-cli, from its start to its end.
ScanFigures CliScan(Kind kind, uint16_t port, int servers, int workers) {
  orvandel::testing::TempDir dir;
  std::string list;
  for (int k = 0; k < servers; ++k)
    list += Entry(kind, port) + "\r\n";
  orvandel::testing::WriteBytes(dir.File("servers.txt"), list);
  orvandel::testing::WriteBytes(dir.File("test.txt"), "alt.test\r\n");
  const std::string connections = std::to_string(workers), plain_port = std::to_string(port);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0)
      std::_Exit(127);
    ::execl(ORVANDEL_CLI_PATH, "orvandel-cli", "scan", "-q", "-c", connections.c_str(), "-t", "10",
            "--port", plain_port.c_str(), "--format", "json", "-o", "out.json",
            static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  ScanFigures figures{Seconds(Clock::now() - start), CpuSeconds(usage)};
  const std::string json = orvandel::testing::ReadBytes(dir.File("out.json"));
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
ScanFigures MedianScan(const Child& child, Scan scan, Kind kind, int servers, int workers,
                       int runs) {
  std::vector<ScanFigures> all;
  for (int run = 0; run < runs; ++run)
    all.push_back(scan(kind, child.FreshServer(kind), servers, workers));
  std::sort(all.begin(), all.end(),
            [](const ScanFigures& a, const ScanFigures& b) { return a.wall < b.wall; });
  return all[all.size() / 2];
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
  Child child = StartChild(delay_ms);  // before any thread of this process exists

  QApplication application(argc, argv);
  double conversation[2];
  for (const Kind kind : {Kind::kPlain, Kind::kTls}) {
    conversation[kind == Kind::kTls] = ConversationSeconds(kind, child.FreshServer(kind), 30);
    std::printf("one %s conversation with a loopback server, each reply after %d ms: %.2f ms\n",
                KindName(kind), delay_ms, conversation[kind == Kind::kTls] * 1000);
  }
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
        std::fflush(stdout);
      }
    }
  }
  child.End();
  return 0;
}
