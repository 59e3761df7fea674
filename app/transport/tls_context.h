// The TLS client settings that connections share: which certificate authorities are trusted,
// and how every certificate is checked (recorded, never refused: see TlsStream).
#pragma once

#include <memory>
#include <string>

struct ssl_ctx_st;

namespace orvandel {

class TlsContext {
 public:
  // Trusts the system's certificate authorities (OpenSSL's default places: on Debian the
  // ca-certificates store). Made once per process, on first use; thread-safe.
  static std::shared_ptr<const TlsContext> System();
  // Trusts only the certificates of the PEM file at `path` (a private server's own, a test's
  // authority); nullptr when the file holds none that OpenSSL can read.
  static std::shared_ptr<const TlsContext> TrustingFile(const std::string& path);

  // Made only by the two functions above (the key is theirs); takes `context` over.
  struct Key {
   private:
    friend class TlsContext;
    Key() = default;
  };
  TlsContext(Key, ssl_ctx_st* context) : context_(context) {}
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  // OpenSSL's context, for making connections (SSL_new is thread-safe on it). Valid for the
  // life of this object.
  ssl_ctx_st* get() const { return context_; }

 private:
  // A client context with this program's settings and no trusted authority yet, or nullptr.
  static ssl_ctx_st* NewClientContext();

  ssl_ctx_st* const context_;  // owned; freed by the destructor
};

}  // namespace orvandel
