// TLS over a connected socket, as a connection's byte stream (NNTP over implicit TLS).
//
// The certificate is checked for the server's name with the context's authorities; a fault is
// recorded, never fatal, and Verdict() reports it. Every call is one attempt that does not wait
// (the socket is non-blocking), so the connection bounds the handshake and each line by its
// time-out and an abort ends them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/transport/byte_stream.h"
#include "app/transport/tls_context.h"
#include "app/transport/tls_verdict.h"

struct ssl_st;
struct x509_store_ctx_st;

namespace orvandel {

class TlsStream final : public ByteStream {
 public:
  // A client ready for its handshake with the server named `server_name` (a host name, or an
  // IPv4 or IPv6 address, which is then checked as an address and not sent as the name).
  // REQUIRES: `context` is not null; `fd` is a connected non-blocking socket that outlives the
  // stream (not owned).
  TlsStream(std::shared_ptr<const TlsContext> context, int fd, const std::string& server_name);
  // Sends TLS's closing alert when the connection is sound (one try, no wait).
  ~TlsStream() override;

  // Whether OpenSSL could make the connection's state; nothing else works without it.
  bool valid() const { return ssl_ != nullptr; }

  // One step of the handshake: kBytes (0 bytes) once it is complete, a want, or kBroken.
  Result Handshake();
  // The certificate's verdict, its fingerprint and the TLS version.
  // REQUIRES: Handshake() returned kBytes.
  TlsVerdict Verdict() const;

  bool HasBuffered() const override;
  Result Receive(char* data, size_t size) override;
  Result Send(const char* data, size_t size) override;

  // OpenSSL's verification callback of every TlsContext: records the fault and goes on.
  static int OnVerify(int preverify_ok, x509_store_ctx_st* store);

 private:
  // What a failed OpenSSL call on ssl_ means for the stream.
  Result Failure(int ssl_result);
  void Record(const std::string& problem);

  const std::shared_ptr<const TlsContext> context_;  // keeps OpenSSL's context alive
  std::unique_ptr<ssl_st, void (*)(ssl_st*)> ssl_;   // the connection's TLS state
  std::string name_;                                 // what the certificate is checked for
  std::vector<std::string> problems_;                // certificate faults found, each once
  bool handshake_done_ = false;                      // Handshake() has completed
  bool failed_ = false;                              // a fatal fault: no closing alert may be sent
};

}  // namespace orvandel
