// A small HTTP/1.1 server on 127.0.0.1 for the finder's tests. Each path answers as its route
// says: a page, an error status, a redirect, a body that breaks off, a page that never answers,
// a page that sends its first part and holds the rest until the test releases it, or a body
// made piece by piece as it is sent (pages far larger than memory). Paths without a route
// answer 404. Every response closes its connection.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/loopback_server.h"

namespace orvandel::test_support {

struct HttpRoute {
  enum class Kind {
    kPage,         // status line, headers, the whole body
    kRedirect,     // `status` (a 3xx) with a Location header naming `location`
    kBreakOff,     // announces the whole body but sends `sent_bytes` of it, then closes
    kNeverAnswer,  // reads the request and sends nothing until the client goes
    kHold,         // sends headers and the first `sent_bytes`, the rest once released
    kStream,       // sends headers, then each piece `next_piece` makes until it returns false
  };
  Kind kind = Kind::kPage;
  int status = 200;
  std::string body;
  std::string location;   // kRedirect: an absolute URL or a path
  size_t sent_bytes = 0;  // kBreakOff, kHold
  bool reset = false;     // kBreakOff: end with a reset instead of an orderly close
  // kStream: fills its argument with the next piece of the body; false when the body has ended.
  // Runs on the connection's thread, one connection at a time per route copy.
  std::function<bool(std::string& piece)> next_piece;
  uint64_t content_length = 0;  // kStream: announced when not 0; else the close ends the body
  std::string extra_headers;    // kStream: header lines, each ending in CR LF
};

// What a client asked for.
struct HttpRequest {
  std::string path;
  std::string user_agent;
};

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  void Route(const std::string& path, HttpRoute route);
  // Lets held responses of `path` send their rest.
  void Release(const std::string& path);

  // "http://127.0.0.1:PORT" followed by `path`.
  std::string Url(const std::string& path) const;
  uint16_t port() const { return server_.port(); }

  std::vector<HttpRequest> requests() const;
  // Connections accepted so far, whether or not they sent a request.
  int accepted_connections() const { return server_.accepted(); }
  // Connections of kNeverAnswer and kHold routes that are waiting now.
  int waiting() const { return waiting_.load(); }
  // Waiting connections that ended because the client closed them.
  int closed_by_client() const { return closed_by_client_.load(); }
  // Body bytes of kStream routes sent so far (each counted as the system takes it, also of a
  // piece the client stops reading), and how many of their bodies were sent whole.
  uint64_t streamed_bytes() const { return streamed_bytes_.load(); }
  int streams_completed() const { return streams_completed_.load(); }

 private:
  void Serve(Peer& peer);
  // Waits until the client closes, `path` is released (when `release_ends`), or the server
  // stops. Returns whether the client closed.
  bool Wait(Peer& peer, const std::string& path, bool release_ends);
  // Sends a kStream route's body until it ends, the client goes or the server stops.
  void Stream(Peer& peer, HttpRoute& route);
  // Sends all of `bytes`; false when the client has gone or the server stops first.
  // Adds each part the system takes to `*sent` when given.
  bool SendAll(Peer& peer, std::string_view bytes, std::atomic<uint64_t>* sent = nullptr);

  mutable std::mutex mutex_;                 // guards routes_, released_, requests_
  std::map<std::string, HttpRoute> routes_;  // path -> how it answers
  std::set<std::string> released_;           // held paths let go
  std::vector<HttpRequest> requests_;        // every request read, in order
  std::atomic<bool> stopping_{false};        // the destructor has begun
  std::atomic<int> waiting_{0};              // see waiting()
  std::atomic<int> closed_by_client_{0};     // see closed_by_client()
  std::atomic<uint64_t> streamed_bytes_{0};  // see streamed_bytes()
  std::atomic<int> streams_completed_{0};    // see streams_completed()
  LoopbackServer server_;                    // last: its threads stop before the rest goes
};

}  // namespace orvandel::test_support
