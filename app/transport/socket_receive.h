// The one receive of both of a connection's byte streams (the plain socket, and the BIO under
// TLS), so that both acknowledge alike.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace orvandel {

// Receives up to `size` bytes from the TCP socket `fd` as recv with `flags` does, and returns
// what it returns, with errno as it left it. The bytes are acknowledged at once: a server that
// holds a small write back until its last one is acknowledged (Nagle; INN does, after a reply's
// status line and between TLS 1.3's session tickets) would otherwise wait out our delayed
// acknowledgement, some 40 ms, and every speed figure would time that wait.
// REQUIRES: `fd` is a connected socket.
ssize_t ReceiveAcknowledgingAtOnce(int fd, char* data, size_t size, int flags);

}  // namespace orvandel
