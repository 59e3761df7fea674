#include "app/net/name_lookups.h"

#include <arpa/inet.h>

#include <asio/post.hpp>
#include <system_error>
#include <utility>

#include "app/base/thread_name.h"

namespace orvandel {

namespace {

using SystemResolver = std::vector<SocketAddress> (*)(const std::string&, uint16_t);

bool IsSystemResolver(const Resolver& resolver) {
  const SystemResolver* target = resolver.target<SystemResolver>();
  return target != nullptr && *target == &SystemResolve;
}

bool IsAddressLiteral(const std::string& host) {
  unsigned char bytes[16];
  if (::inet_pton(AF_INET, host.c_str(), bytes) == 1)
    return true;
  // An IPv6 literal may carry a zone ("%eth0"), which getaddrinfo reads without a name server.
  const std::string without_zone = host.substr(0, host.find('%'));
  return ::inet_pton(AF_INET6, without_zone.c_str(), bytes) == 1;
}

}  // namespace

NameLookups::NameLookups(Resolver resolver, const std::string& thread_name, ThreadStarter& threads,
                         size_t count)
    : resolver_(std::move(resolver)), system_(IsSystemResolver(resolver_)) {
  const std::string name = thread_name;
  for (size_t k = 0; k < std::max<size_t>(count, 1); ++k) {
    try {
      threads_.push_back(threads.Start([this] { pool_.run(); }));
      // Named before this returns, as the loops' threads are.
      NameThread(threads_.back().native_handle(), name);
    } catch (const std::system_error&) {
      break;
    }
  }
}

NameLookups::~NameLookups() {
  work_.reset();
  for (std::thread& thread : threads_)
    thread.join();
}

bool NameLookups::AnswersAtOnce(const std::string& host) const {
  return threads_.empty() || (system_ && IsAddressLiteral(host));
}

void NameLookups::Lookup(const std::string& host, uint16_t port, asio::any_io_executor loop,
                         Answer answer) {
  if (AnswersAtOnce(host)) {
    answer(resolver_(host, port));
    return;
  }
  asio::post(pool_, [this, host, port, loop = std::move(loop), answer = std::move(answer)] {
    std::vector<SocketAddress> addresses = resolver_(host, port);
    asio::post(loop, [answer = std::move(answer), addresses = std::move(addresses)]() mutable {
      answer(std::move(addresses));
    });
  });
}

}  // namespace orvandel
