// Keys and certificates made at test time with OpenSSL: a test authority and the certificates it
// issues, self-signed ones, ones out of their validity, ones for other names. Nothing is read
// from or written to the system's store.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

namespace orvandel::test_support {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct SslCtxFree {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Certificate = std::unique_ptr<X509, X509Free>;
using ServerContext = std::unique_ptr<SSL_CTX, SslCtxFree>;

struct CertificateDetails {
  std::string common_name = "localhost";
  std::string alt_names = "DNS:localhost,IP:127.0.0.1,IP:::1";  // empty: none
  long valid_from_s = -3600;                                    // from now
  long valid_until_s = 86400;                                   // from now
  bool authority = false;                                       // may issue certificates
};

struct KeyAndCertificate {
  Pkey key;
  Certificate certificate;

  std::string CertificatePem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate.get());
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(size));
    BIO_free(bio);
    return pem;
  }
};

namespace certificates_detail {

inline void AddExtension(X509* certificate, X509V3_CTX* context, int nid,
                         const std::string& value) {
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, context, nid, value.c_str());
  if (extension == nullptr)
    throw std::runtime_error("bad certificate extension " + value);
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

}  // namespace certificates_detail

// A certificate for `details`, signed by `issuer`, or by its own key when `issuer` is null.
inline KeyAndCertificate MakeCertificate(const CertificateDetails& details,
                                         const KeyAndCertificate* issuer = nullptr) {
  static std::atomic<long> serial{1};
  KeyAndCertificate made{Pkey(EVP_EC_gen("P-256")), Certificate(X509_new())};
  if (!made.key || !made.certificate)
    throw std::runtime_error("cannot make a key");
  X509* x = made.certificate.get();
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
  X509_gmtime_adj(X509_getm_notBefore(x), details.valid_from_s);
  X509_gmtime_adj(X509_getm_notAfter(x), details.valid_until_s);
  X509_set_pubkey(x, made.key.get());
  X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(details.common_name.c_str()),
                             -1, -1, 0);
  X509* signer = issuer != nullptr ? issuer->certificate.get() : x;
  X509_set_issuer_name(x, X509_get_subject_name(signer));
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, signer, x, nullptr, nullptr, 0);
  using certificates_detail::AddExtension;
  AddExtension(x, &context, NID_basic_constraints,
               details.authority ? "critical,CA:TRUE" : "CA:FALSE");
  AddExtension(x, &context, NID_subject_key_identifier, "hash");
  if (issuer != nullptr)
    AddExtension(x, &context, NID_authority_key_identifier, "keyid");
  if (details.authority)
    AddExtension(x, &context, NID_key_usage, "critical,keyCertSign,cRLSign");
  if (!details.alt_names.empty())
    AddExtension(x, &context, NID_subject_alt_name, details.alt_names);
  EVP_PKEY* signing_key = issuer != nullptr ? issuer->key.get() : made.key.get();
  if (X509_sign(x, signing_key, EVP_sha256()) == 0)
    throw std::runtime_error("cannot sign a certificate");
  return made;
}

// A test authority that issues certificates.
inline KeyAndCertificate MakeAuthority() {
  CertificateDetails details;
  details.common_name = "Orvandel Test Authority";
  details.alt_names.clear();
  details.authority = true;
  return MakeCertificate(details);
}

// A TLS server's context presenting `identity`; `max_version` (TLS1_2_VERSION, ...) caps the
// version it speaks, 0 leaves OpenSSL's range.
inline ServerContext MakeServerContext(const KeyAndCertificate& identity, int max_version = 0) {
  ServerContext context(SSL_CTX_new(TLS_server_method()));
  if (!context || SSL_CTX_use_certificate(context.get(), identity.certificate.get()) != 1 ||
      SSL_CTX_use_PrivateKey(context.get(), identity.key.get()) != 1) {
    throw std::runtime_error("cannot make a server context");
  }
  if (max_version != 0)
    SSL_CTX_set_max_proto_version(context.get(), max_version);
  return context;
}

}  // namespace orvandel::test_support
