/*
 * Puts the results of a certificate check into words, with one phrase for codes that mean the same
 * to a reader, and joins a verdict into a single line.
 */
#include "app/transport/tls_verdict.h"

#include <openssl/x509_vfy.h>

namespace orvandel {

std::string CertificateProblem(int x509_error) {
  switch (x509_error) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
      return "self-signed";
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return "expired";
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return "not yet valid";
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return "name mismatch";
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      return "unknown issuer";
    default:
      // OpenSSL has a text even for a code it does not know, so this is not null.
      return X509_verify_cert_error_string(x509_error);
  }
}

std::string TlsVerdictText(const TlsVerdict& verdict) {
  std::string text = verdict.version + ", certificate ";
  text += verdict.verified ? "verified for " : "not verified for ";
  text += verdict.name;
  for (size_t i = 0; i < verdict.problems.size(); ++i) {
    // A colon opens the list and commas continue it; without problems the line ends at the name.
    text += i == 0 ? ": " : ", ";
    text += verdict.problems[i];
  }
  return text;
}

}  // namespace orvandel
