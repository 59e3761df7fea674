#include "tests/servers/support/http_server.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace orvandel::test_support {

namespace {

// The finder's libcurl honours proxy settings; the tests talk to 127.0.0.1 directly. Set before
// main, while the process has one thread.
const bool kNoProxy = [] {
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  return true;
}();

const char* ReasonText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

std::string Head(int status, size_t length, const std::string& extra = {}) {
  return "HTTP/1.1 " + std::to_string(status) + " " + ReasonText(status) +
         "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(length) +
         "\r\nConnection: close\r\n" + extra + "\r\n";
}

// Reads the request line and headers; false when the client sent no whole request.
bool ReadRequest(Peer& peer, HttpRequest& request) {
  const std::string first = peer.ReadLine();
  if (first.empty())
    return false;
  const size_t path_start = first.find(' ');
  // For "GET /a.html HTTP/1.1" the spaces are at 3 and 11, so the path is the 7 characters from 4.
  // With no space at all, npos + 1 wraps to 0 and this search fails too.
  const size_t path_end = first.find(' ', path_start + 1);
  if (path_start == std::string::npos || path_end == std::string::npos)
    return false;
  request.path = first.substr(path_start + 1, path_end - path_start - 1);
  while (true) {
    std::string line = peer.ReadLine();
    if (line.empty())
      return false;
    if (line == "\r\n" || line == "\n")
      return true;
    const std::string key = "User-Agent: ";
    // The match is exact in case and spacing; a header written another way leaves user_agent as it
    // was.
    if (line.compare(0, key.size(), key) == 0) {
      request.user_agent = line.substr(key.size());
      while (!request.user_agent.empty() &&
             (request.user_agent.back() == '\n' || request.user_agent.back() == '\r')) {
        request.user_agent.pop_back();
      }
    }
  }
}

}  // namespace

// server_ is the last member, so a connection served through this callback finds the other members
// already built.
HttpServer::HttpServer() : server_([this](Peer& peer) { Serve(peer); }) {
  (void)kNoProxy;
}

HttpServer::~HttpServer() {
  stopping_.store(true);
}

void HttpServer::Route(const std::string& path, HttpRoute route) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = std::move(route);
}

void HttpServer::Release(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Nothing takes a path out again: a hold requested after this call sends its rest without
  // waiting.
  released_.insert(path);
}

std::string HttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port()) + path;
}

std::vector<HttpRequest> HttpServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

bool HttpServer::Wait(Peer& peer, const std::string& path, bool release_ends) {
  ++waiting_;
  bool closed = false;
  while (!stopping_.load() && !server_.stopping()) {
    if (release_ends) {
      // The lock covers this lookup alone; kept through the poll below, it would hold up Release
      // and the other connections.
      std::lock_guard<std::mutex> lock(mutex_);
      if (released_.count(path) != 0)
        break;
    }
    pollfd p{peer.fd(), POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) {
      char c;
      // Readable can mean data or the end. A byte from the client is read and dropped; 0 (closed)
      // or an error such as a reset counts as closed.
      if (::recv(peer.fd(), &c, 1, MSG_DONTWAIT) <= 0) {
        closed = true;
        break;
      }
    }
  }
  --waiting_;
  if (closed)
    ++closed_by_client_;
  return closed;
}

bool HttpServer::SendAll(Peer& peer, std::string_view bytes, std::atomic<uint64_t>* sent) {
  while (!bytes.empty()) {
    if (stopping_.load() || server_.stopping())
      return false;
    pollfd p{peer.fd(), POLLOUT, 0};
    if (::poll(&p, 1, 20) <= 0)
      continue;
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which would
    // end the test process. MSG_DONTWAIT lets the system take part of a large piece rather than
    // block past a stop.
    const ssize_t n = ::send(peer.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
      continue;
    if (n <= 0)
      return false;
    bytes.remove_prefix(static_cast<size_t>(n));
    if (sent != nullptr)
      *sent += static_cast<uint64_t>(n);
  }
  return true;
}

void HttpServer::Stream(Peer& peer, HttpRoute& route) {
  std::string head = "HTTP/1.1 " + std::to_string(route.status) + " " + ReasonText(route.status) +
                     "\r\nContent-Type: text/html\r\nConnection: close\r\n";
  if (route.content_length != 0)
    head += "Content-Length: " + std::to_string(route.content_length) + "\r\n";
  head += route.extra_headers + "\r\n";
  if (!SendAll(peer, head))
    return;
  std::string piece;
  while (!stopping_.load() && !server_.stopping()) {
    piece.clear();
    // Whatever the last call leaves in `piece` when it returns false is not sent.
    if (!route.next_piece(piece)) {
      ++streams_completed_;
      return;
    }
    if (!SendAll(peer, piece, &streamed_bytes_))
      return;
  }
}

void HttpServer::Serve(Peer& peer) {
  HttpRequest request;
  if (!ReadRequest(peer, request))
    return;
  HttpRoute route;
  bool known = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    auto found = routes_.find(request.path);
    if (found != routes_.end()) {
      // A copy, so that the answer can take long without the mutex, and a later Route call does
      // not change it midway.
      route = found->second;
      known = true;
    }
  }
  if (!known) {
    const std::string body = "<html>no such page</html>\r\n";
    peer.Send(Head(404, body.size()) + body);
    return;
  }
  switch (route.kind) {
    case HttpRoute::Kind::kPage:
      peer.Send(Head(route.status, route.body.size()) + route.body);
      return;
    case HttpRoute::Kind::kRedirect:
      peer.Send(Head(route.status, 0, "Location: " + route.location + "\r\n"));
      return;
    case HttpRoute::Kind::kBreakOff:
      peer.Send(Head(route.status, route.body.size()) + route.body.substr(0, route.sent_bytes));
      if (route.reset)
        peer.Reset();
      return;
    case HttpRoute::Kind::kNeverAnswer:
      Wait(peer, request.path, false);
      return;
    case HttpRoute::Kind::kHold:
      peer.Send(Head(route.status, route.body.size()) + route.body.substr(0, route.sent_bytes));
      if (Wait(peer, request.path, true))
        return;
      // Also reached when the server stops. `sent_bytes` must not exceed the body's size, or
      // substr throws.
      peer.Send(route.body.substr(route.sent_bytes));
      return;
    case HttpRoute::Kind::kStream:
      Stream(peer, route);
      return;
  }
}

}  // namespace orvandel::test_support
