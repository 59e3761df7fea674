// Turning a host name into the addresses to connect to. The connection takes the lookup as a
// function, so tests can answer it without asking the system's resolver (or any name server).
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvandel {

// One address of a host, with the port, ready for connect().
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
};

// The addresses of `host` to try in order, none when it names no host.
using Resolver = std::function<std::vector<SocketAddress>(const std::string& host, uint16_t port)>;

// The system's lookup (getaddrinfo), IPv4 and IPv6, in the order the system gives.
std::vector<SocketAddress> SystemResolve(const std::string& host, uint16_t port);

}  // namespace orvandel
