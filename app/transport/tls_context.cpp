#include "app/transport/tls_context.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdlib>

#include "app/transport/tls_stream.h"

namespace orvandel {

namespace {

// The system's authorities from OpenSSL's default file and folder (or those SSL_CERT_FILE and
// SSL_CERT_DIR name). Not SSL_CTX_set_default_verify_paths: it also adds OpenSSL 3's store of
// the folder, which reads the whole folder again for every certificate of an unknown issuer
// (about 1 ms of a probe's CPU per self-signed server). Without authorities every certificate
// is reported as from an unknown issuer.
void LoadSystemAuthorities(SSL_CTX* context) {
  const char* file = std::getenv(X509_get_default_cert_file_env());
  const char* folder = std::getenv(X509_get_default_cert_dir_env());
  SSL_CTX_load_verify_file(context, file != nullptr ? file : X509_get_default_cert_file());
  SSL_CTX_load_verify_dir(context, folder != nullptr ? folder : X509_get_default_cert_dir());
  ERR_clear_error();  // a place that is missing is no fault
}

}  // namespace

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
    LoadSystemAuthorities(context);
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
