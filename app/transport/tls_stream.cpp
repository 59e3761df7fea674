/*
 * Runs a TLS client over a non-blocking socket, one OpenSSL step per call, and turns each result
 * into a stream status. The constructor sets up the name check; Handshake is repeated after each
 * want until it gives kBytes, and then Receive and Send carry the data. During the handshake
 * OnVerify finds its stream through the SSL's app data and adds faults to problems_, from which
 * Verdict is built. Failure sets failed_ on a fatal result, after which Receive and Send answer
 * kBroken without calling OpenSSL.
 */
#include "app/transport/tls_stream.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <optional>

#include "app/transport/socket_bio.h"

namespace orvandel {

namespace {

// The address `name` writes, without an IPv6 zone, when it is an IPv4 or IPv6 literal.
std::optional<std::string> AddressLiteral(const std::string& name) {
  unsigned char bytes[16];
  if (::inet_pton(AF_INET, name.c_str(), bytes) == 1)
    return name;
  // inet_pton takes no zone, so "fe80::1%eth0" is tried as "fe80::1"; without a '%' find gives
  // npos and the whole name is kept.
  const std::string without_zone = name.substr(0, name.find('%'));
  if (::inet_pton(AF_INET6, without_zone.c_str(), bytes) == 1)
    return without_zone;
  return std::nullopt;
}

// The SHA-256 of `certificate` in lowercase hex; empty when it cannot be taken.
std::string FingerprintOf(const X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (X509_digest(certificate, EVP_sha256(), digest, &size) != 1)
    return "";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * size);
  for (unsigned int i = 0; i < size; ++i) {
    // The high half comes first: the byte 0xa7 gives "a7".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xf];
  }
  return hex;
}

bool Ascii(const std::string& text) {
  // Where char is signed, a byte such as 0xc3 is negative and would pass as below 0x80 without the
  // cast.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void FreeSsl(ssl_st* ssl) {
  SSL_free(ssl);
}

}  // namespace

TlsStream::TlsStream(std::shared_ptr<const TlsContext> context, int fd,
                     const std::string& server_name)
    : context_(std::move(context)), ssl_(SSL_new(context_->get()), FreeSsl), name_(server_name) {
  if (!ssl_)
    return;
  BIO* bio = NewSocketBio(fd);
  if (bio == nullptr) {
    ssl_.reset();
    return;
  }
  // Passing one BIO for both directions hands over its single reference, so SSL_free frees it too.
  SSL_set_bio(ssl_.get(), bio, bio);
  SSL_set_app_data(ssl_.get(), this);
  SSL_set_connect_state(ssl_.get());
  bool named = false;
  if (const std::optional<std::string> address = AddressLiteral(name_)) {
    named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_.get()), address->c_str()) == 1;
  } else {
    // A fully qualified name's final dot is no part of the name a certificate holds.
    std::string host = name_;
    // The size test keeps a lone "." from becoming an empty name, which would turn OpenSSL's host
    // check off.
    if (host.size() > 1 && host.back() == '.')
      host.pop_back();
    SSL_set_hostflags(ssl_.get(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    named = SSL_set1_host(ssl_.get(), host.c_str()) == 1;
    // The server name extension carries ASCII only; another name is not sent but is still used for
    // the check.
    if (Ascii(host))
      SSL_set_tlsext_host_name(ssl_.get(), host.c_str());
  }
  if (!named)
    Record("name mismatch");  // no check for this name could be set up: it cannot match
  ERR_clear_error();
}

TlsStream::~TlsStream() {
  // OpenSSL forbids SSL_shutdown after a fatal error, and before the handshake is complete it
  // merely raises an error.
  if (ssl_ && handshake_done_ && !failed_) {
    SSL_shutdown(ssl_.get());
    ERR_clear_error();
  }
}

ByteStream::Result TlsStream::Failure(int ssl_result) {
  // SSL_get_error also looks at this thread's error queue, so it must run before the queue is
  // cleared. For the same reason the callers clear the queue before their own call: an old entry
  // would turn a mere want into a fault.
  const int error = SSL_get_error(ssl_.get(), ssl_result);
  ERR_clear_error();
  switch (error) {
    case SSL_ERROR_WANT_READ:
      return {Status::kWantRead};
    case SSL_ERROR_WANT_WRITE:
      return {Status::kWantWrite};
    case SSL_ERROR_ZERO_RETURN:
      return {Status::kEnd};
    default:
      failed_ = true;
      return {Status::kBroken};
  }
}

ByteStream::Result TlsStream::Handshake() {
  if (!ssl_)
    return {Status::kBroken};
  ERR_clear_error();
  const int result = SSL_connect(ssl_.get());
  if (result == 1) {
    handshake_done_ = true;
    return {Status::kBytes};
  }
  const Result failure = Failure(result);
  // Failure takes a closing alert for an ordinary end, which suits Receive but leaves no usable
  // connection here.
  if (failure.status == Status::kEnd) {
    failed_ = true;  // the peer closed in the middle of the handshake
    return {Status::kBroken};
  }
  return failure;
}

TlsVerdict TlsStream::Verdict() const {
  TlsVerdict verdict;
  verdict.name = name_;
  verdict.problems = problems_;
  const X509* certificate = SSL_get0_peer_certificate(ssl_.get());
  if (certificate != nullptr)
    verdict.fingerprint = FingerprintOf(certificate);
  if (certificate == nullptr && std::find(verdict.problems.begin(), verdict.problems.end(),
                                          "no certificate") == verdict.problems.end()) {
    verdict.problems.push_back("no certificate");
  }
  // OnVerify has normally recorded the fault by now; the final result fills the list only when it
  // is empty, so a failed check cannot count as verified.
  const long result = SSL_get_verify_result(ssl_.get());
  if (result != X509_V_OK && verdict.problems.empty())
    verdict.problems.push_back(CertificateProblem(static_cast<int>(result)));
  verdict.verified = verdict.problems.empty();
  verdict.version = SSL_get_version(ssl_.get());
  return verdict;
}

bool TlsStream::HasBuffered() const {
  // This also counts bytes OpenSSL has taken from the socket but not yet decrypted. Polling the
  // socket would not show them, and a Receive may still end in a want.
  return ssl_ && SSL_has_pending(ssl_.get()) == 1;
}

ByteStream::Result TlsStream::Receive(char* data, size_t size) {
  if (!ssl_ || failed_)
    return {Status::kBroken};
  ERR_clear_error();
  size_t read = 0;
  const int result = SSL_read_ex(ssl_.get(), data, size, &read);
  if (result == 1)
    return {Status::kBytes, read};
  return Failure(result);
}

ByteStream::Result TlsStream::Send(const char* data, size_t size) {
  if (!ssl_ || failed_)
    return {Status::kBroken};
  ERR_clear_error();
  size_t written = 0;
  // Partial writes are not enabled, so success means all `size` bytes were taken. After a want,
  // the retry must pass the same buffer and size, or OpenSSL refuses it.
  const int result = SSL_write_ex(ssl_.get(), data, size, &written);
  if (result == 1)
    return {Status::kBytes, written};
  return Failure(result);
}

void TlsStream::Record(const std::string& problem) {
  // One certificate can raise several codes with the same words: a missing local issuer and an
  // unverifiable leaf signature both read "unknown issuer".
  if (std::find(problems_.begin(), problems_.end(), problem) == problems_.end())
    problems_.push_back(problem);
}

// OpenSSL also calls this for certificates that pass, with `preverify_ok` 1. Returning 1 on a
// fault lets the check go on, so one handshake can collect several problems.
int TlsStream::OnVerify(int preverify_ok, x509_store_ctx_st* store) {
  if (preverify_ok != 1) {
    SSL* ssl =
        static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* stream = ssl != nullptr ? static_cast<TlsStream*>(SSL_get_app_data(ssl)) : nullptr;
    if (stream != nullptr)
      stream->Record(CertificateProblem(X509_STORE_CTX_get_error(store)));
  }
  return 1;  // a scanner sends no secrets: the verdict reports the fault, the probe goes on
}

}  // namespace orvandel
