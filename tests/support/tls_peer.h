// The server side of a TLS connection accepted by a LoopbackServer: a handshake with a context of
// test_certificates.h, then lines to send and read inside TLS, as a scripted NNTPS server speaks.
#pragma once

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>

#include <memory>
#include <string>

#include "app/transport/socket_bio.h"
#include "tests/support/loopback_server.h"

namespace orvandel::test_support {

class TlsPeer {
 public:
  // REQUIRES: `peer` and `context` outlive this.
  TlsPeer(Peer& peer, SSL_CTX* context) : peer_(peer), ssl_(SSL_new(context)) {
    if (ssl_) {
      BIO* bio = NewSocketBio(peer.fd());
      SSL_set_bio(ssl_.get(), bio, bio);
      SSL_set_accept_state(ssl_.get());
    }
  }
  TlsPeer(const TlsPeer&) = delete;
  TlsPeer& operator=(const TlsPeer&) = delete;

  // The server's half of the handshake; false when it fails (the client went, or spoke no TLS).
  bool Accept() {
    const bool accepted = ssl_ && SSL_accept(ssl_.get()) == 1;
    ERR_clear_error();
    return accepted;
  }
  void Send(const std::string& bytes) {
    size_t written = 0;
    if (!bytes.empty())
      SSL_write_ex(ssl_.get(), bytes.data(), bytes.size(), &written);
    ERR_clear_error();
  }
  // Reads up to and including the next LF; what came when the client ended or `ms` passed.
  std::string ReadLine(int ms = 5000) {
    std::string line;
    for (;;) {
      const size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        line = pending_.substr(0, end + 1);
        pending_.erase(0, end + 1);
        return line;
      }
      if (!ReadMore(ms)) {
        line.swap(pending_);
        return line;
      }
    }
  }
  // Waits until the client ends (or `ms` pass); whether it did, and whether with TLS's closing
  // alert.
  bool WaitForClose(int ms = 5000, bool* with_alert = nullptr) {
    while (ReadMore(ms)) {
    }
    const bool alert = (SSL_get_shutdown(ssl_.get()) & SSL_RECEIVED_SHUTDOWN) != 0;
    if (with_alert != nullptr)
      *with_alert = alert;
    return ended_;
  }
  // Sends TLS's closing alert.
  void CloseNotify() {
    SSL_shutdown(ssl_.get());
    ERR_clear_error();
  }

 private:
  struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
  };

  bool ReadMore(int ms) {
    if (SSL_pending(ssl_.get()) == 0) {
      pollfd ready{peer_.fd(), POLLIN, 0};
      if (::poll(&ready, 1, ms) <= 0)
        return false;
    }
    char piece[4096];
    size_t read = 0;
    const bool got = SSL_read_ex(ssl_.get(), piece, sizeof piece, &read) == 1;
    ERR_clear_error();
    if (!got) {
      ended_ = true;
      return false;
    }
    pending_.append(piece, read);
    return true;
  }

  Peer& peer_;                         // the accepted socket
  std::unique_ptr<SSL, SslFree> ssl_;  // the server side's TLS state
  std::string pending_;                // received, not yet handed out
  bool ended_ = false;                 // the client ended or the connection failed
};

}  // namespace orvandel::test_support
