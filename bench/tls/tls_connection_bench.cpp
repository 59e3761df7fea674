// What TLS costs a probe: N conversations (connect, greeting, "group alt.test", "quit") with a
// loopback server, one after another, over the plain socket and inside TLS (handshake with an
// ECDSA P-256 certificate of a test authority, checked against the system's authorities as a
// scan checks it). The server runs in a child process, so only the client's work is counted.
// Prints, per kind, the median over RUNS of the client's CPU time and the wall time per
// conversation, and TLS beside plain as ratios.
//   bench_tls_connection N RUNS
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/transport/line_connection.h"
#include "bench/support/timing.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_certificates.h"
#include "tests/support/tls_peer.h"

namespace {

using orvandel::LineConnection;
using orvandel::bench::Clock;
using orvandel::bench::CpuSeconds;

// The server's side of one conversation, plain or inside TLS.
template <typename Stream>
void Serve(Stream& stream) {
  stream.Send("200 bench ready (posting ok)\r\n");
  stream.ReadLine();
  stream.Send("211 120 1 120 alt.test\r\n");
  stream.ReadLine();
  stream.Send("205 bye\r\n");
}

// Serves conversations on 127.0.0.1 until killed; writes its plain and TLS ports to `ports`.
[[noreturn]] void ServeInChild(int ports) {
  const auto identity = orvandel::test_support::MakeCertificate({});
  const auto context = orvandel::test_support::MakeServerContext(identity);
  orvandel::test_support::LoopbackServer plain(
      [](orvandel::test_support::Peer& peer) { Serve(peer); });
  orvandel::test_support::LoopbackServer tls([&](orvandel::test_support::Peer& peer) {
    int one = 1;
    ::setsockopt(peer.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    orvandel::test_support::TlsPeer stream(peer, context.get());
    if (stream.Accept())
      Serve(stream);
  });
  const uint16_t both[2] = {plain.port(), tls.port()};
  if (::write(ports, both, sizeof both) != sizeof both)
    std::_Exit(1);
  for (;;)
    ::pause();
}

bool Converse(uint16_t port, bool tls) {
  LineConnection connection;
  if (!connection.Connect("127.0.0.1", port))
    return false;
  connection.SetReadTimeout(10000);
  if (tls && !connection.StartTls("127.0.0.1"))
    return false;
  std::string line;
  return connection.ReadLine(&line) == LineConnection::Read::kLine &&
         connection.SendLine("group alt.test") &&
         connection.ReadLine(&line) == LineConnection::Read::kLine && connection.SendLine("quit") &&
         connection.ReadLine(&line) == LineConnection::Read::kLine;
}

struct Figures {
  double cpu_us;   // client CPU per conversation, median of the runs
  double wall_us;  // wall time per conversation, median of the runs
};

Figures Measure(uint16_t port, bool tls, int conversations, int runs) {
  std::vector<double> cpu, wall;
  for (int run = 0; run < runs; ++run) {
    const double cpu_start = CpuSeconds();
    const auto start = Clock::now();
    for (int i = 0; i < conversations; ++i) {
      if (!Converse(port, tls)) {
        std::fprintf(stderr, "a conversation failed\n");
        std::exit(1);
      }
    }
    wall.push_back(orvandel::bench::Ms(Clock::now() - start) * 1000 / conversations);
    cpu.push_back((CpuSeconds() - cpu_start) * 1e6 / conversations);
  }
  return {orvandel::bench::Median(cpu), orvandel::bench::Median(wall)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: bench_tls_connection N RUNS [PLAIN_PORT TLS_PORT]\n");
    return 2;
  }
  const int conversations = std::atoi(argv[1]);
  const int runs = std::atoi(argv[2]);
  if (conversations <= 0 || runs <= 0)
    return 2;
  uint16_t ports[2];
  pid_t child = -1;
  if (argc == 5) {
    ports[0] = static_cast<uint16_t>(std::atoi(argv[3]));
    ports[1] = static_cast<uint16_t>(std::atoi(argv[4]));
  } else {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
      return 1;
    child = ::fork();
    if (child == 0) {
      ::close(pipe_fds[0]);
      ServeInChild(pipe_fds[1]);
    }
    ::close(pipe_fds[1]);
    if (child < 0 || ::read(pipe_fds[0], ports, sizeof ports) != sizeof ports)
      return 1;
  }
  orvandel::TlsContext::System();  // the authorities are loaded once per process, not per probe
  Converse(ports[0], false);       // warm up both paths
  Converse(ports[1], true);
  const Figures plain = Measure(ports[0], false, conversations, runs);
  const Figures tls = Measure(ports[1], true, conversations, runs);
  if (child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  std::printf("%d conversations x %d runs, medians per conversation:\n", conversations, runs);
  std::printf("  plain: client CPU %.1f us, wall %.1f us\n", plain.cpu_us, plain.wall_us);
  std::printf("  TLS:   client CPU %.1f us, wall %.1f us\n", tls.cpu_us, tls.wall_us);
  std::printf("  TLS / plain: CPU %.2f, wall %.2f\n", tls.cpu_us / plain.cpu_us,
              tls.wall_us / plain.wall_us);
  return 0;
}
