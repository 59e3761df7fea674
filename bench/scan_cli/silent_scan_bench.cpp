// Scans of server lists whose entries are mostly silent addresses, as harvested lists are: N
// entries, P % of them an address that never answers a connection attempt (a loopback listener
// whose full accept queue drops every SYN), the rest fast loopback servers, in list order mixed.
// orvandel-cli scans each list with the time-out T and each connections setting w given; beside
// it, in the same run, an asyncio scanner (bench/support/asyncio_scan.py) holds the same
// conversation with every entry at once on one thread. Prints wall times, their ratio, the most
// threads the tool ran, its peak resident memory and its CPU time.
//   bench_silent_scan DELAY_MS TIMEOUT_S N PERCENT W...
// With "memory" first, the memory each open conversation costs the tool instead: N entries of a
// server that answers each line after DELAY_MS, plain and inside TLS, all N in conversation at
// once (-c N), the tool's peak resident memory beside one conversation's, per conversation.
//   bench_silent_scan memory DELAY_MS N...
// With "hostile", N conversations at once with a server that greets each with a mebibyte line,
// the tool's peak resident memory:
//   bench_silent_scan hostile N...
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/server_child.h"
#include "bench/support/timing.h"
#include "tests/support/silent_address.h"
#include "tests/support/temp_dir.h"

namespace {

using orvandel::bench::Clock;

struct Run {
  double wall = 0;     // seconds from start to end
  double cpu = 0;      // seconds of CPU of the process
  long peak_kb = 0;    // peak resident memory
  int threads = 0;     // the most threads seen at once
  std::string output;  // what it printed
};

int ThreadsOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0)
      return std::atoi(line.c_str() + 8);
  }
  return 0;
}

// Runs `argv` in `folder` with its standard output to `output`, watching its threads.
Run Spawn(const std::vector<std::string>& args, const std::string& folder,
          const std::string& output) {
  std::vector<char*> argv;
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Run run;
  const auto start = Clock::now();
  pid_t pid = -1;
  if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  rusage usage{};
  int status = 0;
  while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
    run.threads = std::max(run.threads, ThreadsOf(pid));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.wall = std::chrono::duration<double>(Clock::now() - start).count();
  run.cpu = orvandel::bench::CpuSeconds(usage);
  run.peak_kb = usage.ru_maxrss;
  run.output = orvandel::test_support::ReadBytes(output);
  return run;
}

double JsonNumber(const std::string& json, const std::string& key) {
  const size_t at = json.find("\"" + key + "\": ");
  return at == std::string::npos ? -1 : std::atof(json.c_str() + at + key.size() + 4);
}

// orvandel-cli's scan of `servers` entries of the server on `port`, all at once.
Run ScanAll(const std::string& entry, uint16_t port, int servers) {
  orvandel::test_support::TempDir dir;
  std::string list;
  for (int k = 0; k < servers; ++k)
    list += entry + "\r\n";
  orvandel::test_support::WriteBytes(dir.File("servers.txt"), list);
  orvandel::test_support::WriteBytes(dir.File("test.txt"), "alt.test\r\n");
  return Spawn({ORVANDEL_CLI_PATH, "scan", "-q", "-c", std::to_string(servers), "-t", "60",
                "--port", std::to_string(port), "--format", "json"},
               dir.path(), dir.File("out.json"));
}

int MemoryMain(int argc, char** argv) {
  using Kind = orvandel::bench::ServerKind;
  const int delay_ms = std::atoi(argv[2]);
  const orvandel::bench::ServerChild child(delay_ms);
  for (int k = 3; k < argc; ++k) {
    const int servers = std::atoi(argv[k]);
    for (const Kind kind : {Kind::kPlain, Kind::kTls}) {
      auto entry = [kind](uint16_t port) {
        return kind == Kind::kTls ? "nntps://127.0.0.1:" + std::to_string(port) : "127.0.0.1";
      };
      const uint16_t port = child.FreshServer(kind);
      const Run one = ScanAll(entry(port), port, 1);
      const uint16_t all_port = child.FreshServer(kind);
      const Run all = ScanAll(entry(all_port), all_port, servers);
      const double answered = JsonNumber(all.output, "answered");
      std::printf(
          "%s, %d conversations at once, each reply after %d ms: peak %ld KB (one conversation: "
          "%ld KB), %.1f KB per conversation; %d threads at most; %.0f answered; %.2f s\n",
          kind == Kind::kTls ? "TLS" : "plain", servers, delay_ms, all.peak_kb, one.peak_kb,
          static_cast<double>(all.peak_kb - one.peak_kb) / (servers - 1), all.threads, answered,
          all.wall);
      std::fflush(stdout);
    }
  }
  return 0;
}

// A server in a child process that sends every connection a greeting of a mebibyte and more
// (as much as the socket takes), and keeps it open until the client goes. Returns its port.
uint16_t StartHostileServer(pid_t* child) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 4096);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  *child = ::fork();
  if (*child == 0) {
    const std::string greeting = "200 " + std::string(size_t{1} << 20, 'x');
    const int epoll = ::epoll_create1(0);
    epoll_event event{EPOLLIN, {}};
    event.data.fd = listener;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, listener, &event);
    epoll_event ready[256];
    for (;;) {
      const int count = ::epoll_wait(epoll, ready, 256, -1);
      for (int k = 0; k < count; ++k) {
        if (ready[k].data.fd == listener) {
          for (int fd; (fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
            [[maybe_unused]] const ssize_t sent =
                ::send(fd, greeting.data(), greeting.size(), MSG_NOSIGNAL);
            epoll_event peer{EPOLLRDHUP, {}};
            peer.data.fd = fd;
            ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &peer);
          }
        } else {
          ::close(ready[k].data.fd);
        }
      }
    }
  }
  ::close(listener);
  return ntohs(address.sin_port);
}

int HostileMain(int argc, char** argv) {
  pid_t child = -1;
  const uint16_t port = StartHostileServer(&child);
  for (int k = 2; k < argc; ++k) {
    const int servers = std::atoi(argv[k]);
    const Run one = ScanAll("127.0.0.1", port, 1);
    const Run all = ScanAll("127.0.0.1", port, servers);
    std::printf(
        "%d conversations at once, each greeted with a mebibyte line: peak %ld KB (one: %ld KB), "
        "%.1f KB per conversation; %d threads at most; %.2f s\n",
        servers, all.peak_kb, one.peak_kb,
        static_cast<double>(all.peak_kb - one.peak_kb) / std::max(servers - 1, 1), all.threads,
        all.wall);
    std::fflush(stdout);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "hostile")
    return HostileMain(argc, argv);
  if (argc >= 4 && std::string(argv[1]) == "memory")
    return MemoryMain(argc, argv);
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s DELAY_MS TIMEOUT_S N PERCENT W...\n", argv[0]);
    return 2;
  }
  const int delay_ms = std::atoi(argv[1]);
  const std::string timeout = argv[2];
  const int servers = std::atoi(argv[3]);
  const int percent = std::atoi(argv[4]);
  const orvandel::bench::ServerChild child(delay_ms);  // before any thread of this process
  const orvandel::test_support::SilentAddress silent;
  if (!silent.Silent()) {
    std::fprintf(stderr, "the silent address answers: no silent case on this machine\n");
    return 1;
  }
  for (int k = 5; k < argc; ++k) {
    const std::string connections = argv[k];
    const uint16_t port = child.FreshServer();
    orvandel::test_support::TempDir dir;
    std::string list;
    int answering = 0;
    for (int entry = 0; entry < servers; ++entry) {
      if (entry % 100 < percent) {
        list += "127.0.0.1:" + std::to_string(silent.port()) + "\r\n";
      } else {
        list += "127.0.0.1\r\n";
        ++answering;
      }
    }
    orvandel::test_support::WriteBytes(dir.File("servers.txt"), list);
    orvandel::test_support::WriteBytes(dir.File("test.txt"), "alt.test\r\n");
    const Run cli = Spawn({ORVANDEL_CLI_PATH, "scan", "-q", "-c", connections, "-t", timeout,
                           "--port", std::to_string(port), "--format", "json"},
                          dir.path(), dir.File("out.json"));
    const double answered = JsonNumber(cli.output, "answered");
    const Run peer = Spawn(
        {"python3", ASYNCIO_SCAN_PATH, "servers.txt", std::to_string(port), timeout, "alt.test"},
        dir.path(), dir.File("peer.txt"));
    const double peer_wall = std::atof(peer.output.c_str());
    std::printf(
        "N = %d, %d %% silent, time-out %s s, w = %s: orvandel-cli %.2f s (%.0f of %d answered), "
        "%d threads at most, peak %ld KB, CPU %.2f s; asyncio, all at once, one thread: %.2f s "
        "(%s answered), CPU %.2f s; ratio %.3f\n",
        servers, percent, timeout.c_str(), connections.c_str(), cli.wall, answered, answering,
        cli.threads, cli.peak_kb, cli.cpu, peer_wall,
        peer.output
            .substr(peer.output.find(' ') + 1, peer.output.find('\n') - peer.output.find(' ') - 1)
            .c_str(),
        peer.cpu, cli.wall / peer_wall);
    std::fflush(stdout);
  }
  return 0;
}
