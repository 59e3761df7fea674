// How a non-blocking connect ended, read from its socket once it is writable: what the blocking
// line connection and the engine's connection both decide by.
#pragma once

namespace orvandel {

enum class Connected {
  kNo,
  kYes,
  kThenReset,  // made, and reset by the peer before we looked: what it sent is still there
};

// The outcome of the connect on `fd`, whose attempt has ended (the socket polled writable).
// A peer that accepts, sends and resets at once may have done all that before this looks; a
// refused attempt reports ECONNREFUSED, so ECONNRESET (and EPIPE, a reset after the peer's
// orderly end) means the connection was made.
Connected ConnectResult(int fd);

}  // namespace orvandel
