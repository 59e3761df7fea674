// What a TLS connection's certificate check found, and the TLS version it runs. A scanner sends
// no secrets, so a certificate that does not verify fails nothing; the verdict reports it.
#pragma once

#include <string>
#include <vector>

namespace orvandel {

struct TlsVerdict {
  bool verified = false;  // a chain to a trusted authority, valid now, issued for `name`
  std::string name;       // the host name or address the certificate was checked for
  // Why it did not verify, each once, in the order found: "self-signed", "expired", "not yet
  // valid", "name mismatch", "unknown issuer", "no certificate", or OpenSSL's words for a rarer
  // fault. Empty when verified.
  std::vector<std::string> problems;
  std::string version;  // as OpenSSL names it: "TLSv1.3", "TLSv1.2", ...
  // The SHA-256 of the server's certificate (its DER bytes) in lowercase hex, so that a later
  // connection can tell whether the server shows the same one; empty when it showed none.
  std::string fingerprint = {};

  friend bool operator==(const TlsVerdict&, const TlsVerdict&) = default;
};

// The word of `problems` for an X509_V_ERR_* code.
std::string CertificateProblem(int x509_error);

// One line for people: "TLSv1.3, certificate verified for localhost", or "TLSv1.3, certificate
// not verified for 127.0.0.1: self-signed, name mismatch".
std::string TlsVerdictText(const TlsVerdict& verdict);

}  // namespace orvandel
