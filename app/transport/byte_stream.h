// The bytes under the line reader of a connection: the plain socket, or TLS over it. Each call
// is one attempt that never waits; the connection waits on the socket for what the stream asks
// (bounded by its time-out, woken by an abort), so both kinds end and stop alike.
#pragma once

#include <cstddef>

namespace orvandel {

class ByteStream {
 public:
  enum class Status {
    kBytes,      // `bytes` (at least 1) were received or sent
    kWantRead,   // nothing moved: try again once the socket is readable
    kWantWrite,  // nothing moved: try again once the socket is writable
    kEnd,        // the peer ended its side in order; nothing more comes
    kBroken,     // a reset or a protocol fault: every later receive must fail too
    kFailed,     // this call failed
  };
  struct Result {
    Status status;
    size_t bytes = 0;  // moved, for kBytes
  };

  ByteStream() = default;
  virtual ~ByteStream() = default;
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;

  // Whether received bytes wait inside the stream, so a receive needs no wait on the socket.
  virtual bool HasBuffered() const = 0;
  // Receives up to `size` bytes into `data`. REQUIRES: size > 0.
  virtual Result Receive(char* data, size_t size) = 0;
  // Sends up to `size` bytes of `data`. REQUIRES: size > 0.
  virtual Result Send(const char* data, size_t size) = 0;
};

}  // namespace orvandel
