#include "app/transport/host_resolver.h"

#include <netdb.h>

#include <cstring>
#include <memory>

namespace orvandel {

namespace {

struct AddrInfoDeleter {
  void operator()(addrinfo* info) const { ::freeaddrinfo(info); }
};

}  // namespace

std::vector<SocketAddress> SystemResolve(const std::string& host, uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* raw = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &raw) != 0)
    return {};
  std::unique_ptr<addrinfo, AddrInfoDeleter> infos(raw);
  std::vector<SocketAddress> addresses;
  for (const addrinfo* info = infos.get(); info != nullptr; info = info->ai_next) {
    if (info->ai_addrlen > sizeof(sockaddr_storage))
      continue;
    SocketAddress address;
    std::memcpy(&address.storage, info->ai_addr, info->ai_addrlen);
    address.length = info->ai_addrlen;
    addresses.push_back(address);
  }
  return addresses;
}

}  // namespace orvandel
