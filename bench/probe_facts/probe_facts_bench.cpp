// What the questions about a server's facts cost a probe: the conversation of the product's probe
// (CAPABILITIES, then per wanted newsgroup GROUP and its oldest article's date by HDR, then LIST)
// beside the row's conversation alone (greeting, GROUP per newsgroup, LIST: the probe with
// `learn_facts` off, which is the conversation a scan held before those questions), one after
// the other against the same loopback server, 5 wanted newsgroups. The server sends each reply
// one round trip after the line it answers arrived, the greeting one round trip after the
// connection, so that commands sent together are answered together, as over a network. Prints,
// per round trip, the median conversation time of each and their ratio.
//   bench_probe_facts PROBES ROUND_TRIP_MS...
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/net/conversation_engine.h"
#include "app/scan/probe.h"
#include "tests/support/engine_probe.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> kGroups = {"alt.one", "alt.two", "alt.three", "alt.four",
                                          "alt.five"};

// A server that lists READER and HDR and gives every newsgroup 1500 articles from 1000, each
// dated; anything it does not know gets 500.
std::string ReplyTo(const std::string& line) {
  if (line == "capabilities")
    return "101 Capability list:\r\nVERSION 2\r\nREADER\r\nHDR\r\nLIST ACTIVE\r\n.\r\n";
  if (line.starts_with("group "))
    return "211 1500 1000 2622 " + line.substr(6) + "\r\n";
  if (line.starts_with("hdr Date"))
    return "225 headers follow\r\n1000 Sat, 01 Jun 2024 12:00:00 +0000\r\n.\r\n";
  if (line == "list")
    return "215 list follows\r\nalt.a 10 1 y\r\nalt.b 10 1 y\r\nalt.c 10 1 y\r\n.\r\n";
  return "500 what?\r\n";
}

// One connection: a reader splits lines and queues each reply, due one round trip after its
// line arrived; a writer sends each when it is due.
void Serve(int fd, Clock::duration round_trip) {
  struct Due {
    Clock::time_point when;
    std::string bytes;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Due> due;
  bool ended = false;
  due.push_back({Clock::now() + round_trip, "200 bench server ready\r\n"});
  std::thread writer([&] {
    std::unique_lock lock(mutex);
    for (;;) {
      if (due.empty()) {
        if (ended)
          return;
        changed.wait(lock);
        continue;
      }
      if (Clock::now() < due.front().when) {
        changed.wait_until(lock, due.front().when);
        continue;
      }
      const std::string bytes = std::move(due.front().bytes);
      due.pop_front();
      lock.unlock();
      ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      lock.lock();
    }
  });
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0)
      break;
    const auto arrived = Clock::now();
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t lf; (lf = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, lf);
      pending.erase(0, lf + 1);
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      std::lock_guard lock(mutex);
      due.push_back({arrived + round_trip, ReplyTo(line)});
      changed.notify_one();
    }
  }
  {
    std::lock_guard lock(mutex);
    ended = true;
    changed.notify_one();
  }
  writer.join();
  ::close(fd);
}

// Listens on 127.0.0.1 and serves one connection at a time until destroyed.
class RoundTripServer {
 public:
  explicit RoundTripServer(int round_trip_ms)
      : round_trip_(std::chrono::milliseconds(round_trip_ms)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 16) != 0) {
      std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
      std::exit(1);
    }
    socklen_t length = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &length);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] {
      for (;;) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0 || stopping_.load()) {
          if (fd >= 0)
            ::close(fd);
          return;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Serve(fd, round_trip_);
      }
    });
  }
  ~RoundTripServer() {
    stopping_.store(true);
    ::shutdown(listen_fd_, SHUT_RDWR);
    acceptor_.join();
    ::close(listen_fd_);
  }
  RoundTripServer(const RoundTripServer&) = delete;
  RoundTripServer& operator=(const RoundTripServer&) = delete;

  uint16_t port() const { return port_; }

 private:
  const Clock::duration round_trip_;
  int listen_fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Milliseconds of one probe of `request`; ends the process when the server did not answer.
double ProbeMs(orvandel::ConversationEngine& engine, const orvandel::ProbeRequest& request) {
  const auto start = Clock::now();
  const orvandel::ProbeResult result = orvandel::test_support::ProbeOnEngine(engine, request);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (result.outcome != orvandel::ProbeOutcome::kAnswered || result.found != 5 ||
      (request.learn_facts && !result.facts.groups.back().oldest_date)) {
    std::fprintf(stderr, "the probe did not learn what it asks\n");
    std::exit(1);
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_probe_facts PROBES ROUND_TRIP_MS...\n");
    return 2;
  }
  const int probes = std::atoi(argv[1]);
  orvandel::ConversationEngine engine(orvandel::SystemResolve, 1);
  std::printf("probe of a server with 5 wanted newsgroups, %d probes each, alternating\n", probes);
  std::printf("%8s %14s %14s %8s\n", "rtt ms", "without ms", "with facts ms", "ratio");
  for (int k = 2; k < argc; ++k) {
    const int round_trip_ms = std::atoi(argv[k]);
    const RoundTripServer server(round_trip_ms);
    orvandel::ProbeRequest request;
    request.host = "127.0.0.1";
    request.port = server.port();
    request.read_timeout_ms = 10000;
    request.groups = kGroups;
    orvandel::ProbeRequest without = request;
    without.learn_facts = false;
    std::vector<double> with_ms, without_ms;
    for (int n = 0; n < probes; ++n) {
      without_ms.push_back(ProbeMs(engine, without));
      with_ms.push_back(ProbeMs(engine, request));
    }
    const double before = Median(without_ms), after = Median(with_ms);
    std::printf("%8d %14.2f %14.2f %8.3f\n", round_trip_ms, before, after, after / before);
  }
  return 0;
}
