// An OpenSSL BIO over a socket that never raises SIGPIPE. OpenSSL's own socket BIO writes with
// write(), so a peer that has gone (or a socket an abort shut down) would end the process with
// SIGPIPE; this one sends with MSG_NOSIGNAL. It also acknowledges what it receives at once.
#pragma once

#include <openssl/bio.h>

namespace orvandel {

// A new BIO that reads from and sends to `fd` without owning it; a non-blocking socket's
// "try again" shows as the BIO's retry. The caller owns the BIO (BIO_free, or hand it to
// SSL_set_bio). nullptr when OpenSSL cannot make one.
// REQUIRES: `fd` stays open as long as the BIO is used.
BIO* NewSocketBio(int fd);

}  // namespace orvandel
