/*
 * Makes one receive or send on a plain socket per call and turns its result and errno into a
 * stream status.
 */
#include "app/transport/socket_stream.h"

#include <sys/socket.h>

#include <cerrno>

#include "app/transport/socket_receive.h"

namespace orvandel {

ByteStream::Result SocketStream::Receive(char* data, size_t size) {
  // MSG_DONTWAIT holds for this call alone, so the socket itself can stay blocking for Send.
  const ssize_t n = ReceiveAcknowledgingAtOnce(fd_, data, size, MSG_DONTWAIT);
  if (n > 0)
    return {Status::kBytes, static_cast<size_t>(n)};
  if (n == 0)
    return {Status::kEnd};
  if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
    return {Status::kWantRead};
  return {Status::kBroken};
}

ByteStream::Result SocketStream::Send(const char* data, size_t size) {
  const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
  if (n > 0)
    return {Status::kBytes, static_cast<size_t>(n)};
  // errno says something only after a negative result, so a send of 0 falls through to kFailed.
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
    return {Status::kWantWrite};
  if (n < 0 && errno == ECONNRESET)
    return {Status::kBroken};  // the send took the reset's error: the reads must still fail
  return {Status::kFailed};
}

}  // namespace orvandel
