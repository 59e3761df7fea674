#include "app/io/tls_context.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "app/io/tls_stream.h"

namespace orvandel {

ssl_ctx_st* TlsContext::NewClientContext() {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (context == nullptr)
    return nullptr;
  // Every certificate is checked and each fault recorded; none ends the handshake.
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, TlsStream::OnVerify);
  // A server that closes after its last reply without TLS's closing alert, as many do, has
  // ended its side: the line reader sees an end, as with a plain connection. Renegotiation,
  // which would make a send wait for a read, is refused.
  SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION);
  return context;
}

std::shared_ptr<const TlsContext> TlsContext::System() {
  static const std::shared_ptr<const TlsContext> system =
      []() -> std::shared_ptr<const TlsContext> {
    SSL_CTX* context = NewClientContext();
    if (context == nullptr)
      return nullptr;
    // Without the store every certificate is reported as from an unknown issuer.
    SSL_CTX_set_default_verify_paths(context);
    return std::make_shared<const TlsContext>(Key{}, context);
  }();
  return system;
}

std::shared_ptr<const TlsContext> TlsContext::TrustingFile(const std::string& path) {
  SSL_CTX* context = NewClientContext();
  if (context == nullptr)
    return nullptr;
  auto made = std::make_shared<const TlsContext>(Key{}, context);
  if (SSL_CTX_load_verify_locations(context, path.c_str(), nullptr) != 1) {
    ERR_clear_error();  // the reason stays out of later calls on this thread
    return nullptr;
  }
  return made;
}

TlsContext::~TlsContext() {
  SSL_CTX_free(context_);
}

}  // namespace orvandel
