// The benchmarks' delayed fake servers in a child process of their own, so that their CPU is not
// counted as the measured process's. Each FreshServer asks the child for fresh servers of one
// kind on one port, which serve until the next ask; several threads share that port, so
// serving 200 conversations at once is not one thread's work.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "bench/support/delayed_nntp_server.h"
#include "tests/support/test_certificates.h"

namespace orvandel::bench {

// Plain NNTP, or inside TLS with a self-signed ECDSA P-256 certificate made in the child.
enum class ServerKind : char { kPlain = 'p', kTls = 't' };

namespace server_child_detail {

// The child: each byte read from `commands` starts fresh servers of that kind on one port
// (written to `ports`), which serve until the next byte or the end of `commands`; the end ends
// the child.
[[noreturn]] inline void Serve(int commands, int ports, int delay_ms) {
  constexpr int kServingThreads = 8;
  const test_support::ServerContext tls =
      test_support::MakeServerContext(test_support::MakeCertificate({}));
  char command;
  while (::read(commands, &command, 1) == 1) {
    SSL_CTX* const context = command == static_cast<char>(ServerKind::kTls) ? tls.get() : nullptr;
    std::vector<std::unique_ptr<DelayedNntpServer>> servers;
    servers.push_back(std::make_unique<DelayedNntpServer>(delay_ms, 0, context));
    const uint16_t port = servers[0]->port();
    for (int k = 1; k < kServingThreads; ++k)
      servers.push_back(std::make_unique<DelayedNntpServer>(delay_ms, port, context));
    if (::write(ports, &port, sizeof port) != sizeof port)
      break;
    std::vector<std::thread> threads;
    for (auto& server : servers)
      threads.emplace_back([&server, commands] { server->Run(commands); });
    for (auto& thread : threads)
      thread.join();
  }
  std::_Exit(0);
}

}  // namespace server_child_detail

class ServerChild {
 public:
  // Forks the child, whose servers answer every reply `delay_ms` after the line it answers.
  // REQUIRES: no other thread of this process runs yet (the child is a copy of this one thread).
  explicit ServerChild(int delay_ms) {
    int to_child[2], from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0)
      std::exit(1);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(to_child[1]);
      ::close(from_child[0]);
      server_child_detail::Serve(to_child[0], from_child[1], delay_ms);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    commands_ = to_child[1];
    ports_ = from_child[0];
  }
  // Ends the child and waits for it.
  ~ServerChild() {
    ::close(commands_);
    ::close(ports_);
    ::waitpid(pid_, nullptr, 0);
  }
  ServerChild(const ServerChild&) = delete;
  ServerChild& operator=(const ServerChild&) = delete;

  // The port of fresh servers of `kind`; the earlier ones stop. Ends this process when the child
  // fails.
  uint16_t FreshServer(ServerKind kind = ServerKind::kPlain) const {
    const char command = static_cast<char>(kind);
    uint16_t port = 0;
    if (::write(commands_, &command, 1) != 1 || ::read(ports_, &port, sizeof port) != sizeof port) {
      std::fprintf(stderr, "fake server child failed\n");
      std::exit(1);
    }
    return port;
  }

 private:
  pid_t pid_ = -1;     // the child
  int commands_ = -1;  // write end of the pipe the child reads its asks from
  int ports_ = -1;     // read end of the pipe the child writes its ports to
};

}  // namespace orvandel::bench
