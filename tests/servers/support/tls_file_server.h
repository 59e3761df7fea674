// A TLS server on 127.0.0.1 from Debian's openssl package (`openssl s_server -WWW`), serving the
// files of a folder under a self-signed certificate made for the occasion. What it logs goes to
// a file in that folder. Started by the constructor, ended by the destructor.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace orvandel::test_support {

class TlsFileServer {
 public:
  // REQUIRES: `folder` exists and outlives the server.
  explicit TlsFileServer(const std::string& folder);
  ~TlsFileServer();
  TlsFileServer(const TlsFileServer&) = delete;
  TlsFileServer& operator=(const TlsFileServer&) = delete;

  // Whether the server runs and accepts connections.
  bool running() const { return pid_ > 0; }
  uint16_t port() const { return port_; }
  // What the server has logged so far.
  std::string Log() const;

 private:
  std::string folder_;  // served folder, holding the key, certificate and log too
  uint16_t port_ = 0;   // where it listens
  pid_t pid_ = -1;      // the server process; -1 when it could not be started
};

}  // namespace orvandel::test_support
