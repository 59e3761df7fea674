// A resolver that answers every name with 127.0.0.1, so tests reach a loopback server by any
// name without asking a name server, and records the names it was asked.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/transport/host_resolver.h"

namespace orvandel::test_support {

struct LoopbackResolver {
  // Every name leads to `port`; 0 keeps the port each lookup names.
  explicit LoopbackResolver(uint16_t port = 0) : port(port) {}

  uint16_t port;                   // where every name leads, or 0
  std::vector<std::string> asked;  // the names looked up, in order

  // REQUIRES: this outlives the function.
  Resolver Function() {
    return [this](const std::string& host, uint16_t asked_port) {
      asked.push_back(host);
      SocketAddress address;
      auto* in = reinterpret_cast<sockaddr_in*>(&address.storage);
      in->sin_family = AF_INET;
      in->sin_port = htons(port != 0 ? port : asked_port);
      in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.length = sizeof(sockaddr_in);
      return std::vector<SocketAddress>{address};
    };
  }
};

}  // namespace orvandel::test_support
