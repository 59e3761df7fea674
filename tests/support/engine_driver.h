// Runs one conversation of the conversation engine from a test's thread: the coroutine runs on
// one of the engine's loops over a fresh AsyncLineConnection, and the test waits for what it
// returns, or aborts it from its own thread meanwhile.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/net/async_line_connection.h"
#include "app/net/conversation_engine.h"

namespace orvandel::test_support {

// Answers every name with 127.0.0.1 without asking a name server; safe on several threads.
inline std::vector<SocketAddress> LoopbackOnly(const std::string& /*host*/, uint16_t port) {
  SocketAddress address;
  auto* in = reinterpret_cast<sockaddr_in*>(&address.storage);
  in->sin_family = AF_INET;
  in->sin_port = htons(port);
  in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.length = sizeof(sockaddr_in);
  return {address};
}

// One conversation started on `engine`; its result comes through Wait.
template <typename T>
class EngineConversation {
 public:
  using Body = std::function<asio::awaitable<T>(AsyncLineConnection&)>;

  EngineConversation(ConversationEngine& engine, Body body) {
    auto handle = std::make_shared<std::promise<AsyncLineConnection::Handle>>();
    handle_ = handle->get_future();
    auto result = std::make_shared<std::promise<T>>();
    result_ = result->get_future();
    asio::io_context& loop = engine.loops().Next();
    asio::co_spawn(loop, Run(loop, engine.lookups(), std::move(body), handle, result),
                   asio::detached);
  }

  // Aborts the connection from the test's thread.
  void Abort() { handle_.get().Abort(); }
  // Whether the conversation has returned within `ms`.
  bool Returns(int ms) {
    return result_.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
  }
  T Wait() { return result_.get(); }

 private:
  static asio::awaitable<void> Run(
      asio::io_context& loop, NameLookups& lookups, Body body,
      std::shared_ptr<std::promise<AsyncLineConnection::Handle>> handle,
      std::shared_ptr<std::promise<T>> result) {
    AsyncLineConnection connection(loop, lookups);
    handle->set_value(connection.handle());
    T value = co_await body(connection);
    connection.Close();
    result->set_value(std::move(value));
  }

  std::shared_future<AsyncLineConnection::Handle> handle_;
  std::future<T> result_;
};

// Runs `body` to its end and returns what it returned.
template <typename T>
T RunOnEngine(ConversationEngine& engine, typename EngineConversation<T>::Body body) {
  EngineConversation<T> conversation(engine, std::move(body));
  return conversation.Wait();
}

}  // namespace orvandel::test_support
