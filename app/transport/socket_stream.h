// The plain socket as a connection's byte stream.
#pragma once

#include "app/transport/byte_stream.h"

namespace orvandel {

// Receives without waiting; sends as the socket does (a blocking socket blocks, which short
// commands never notice). A reset shows as kBroken: the system reports it only once, to
// whichever call meets it first, and later receives as an end.
class SocketStream final : public ByteStream {
 public:
  // REQUIRES: `fd` is a connected socket that outlives the stream (the stream does not own it).
  explicit SocketStream(int fd) : fd_(fd) {}

  bool HasBuffered() const override { return false; }
  Result Receive(char* data, size_t size) override;
  Result Send(const char* data, size_t size) override;

 private:
  const int fd_;  // the connected socket, owned by the connection
};

}  // namespace orvandel
