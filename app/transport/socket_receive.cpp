#include "app/transport/socket_receive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace orvandel {

ssize_t ReceiveAcknowledgingAtOnce(int fd, char* data, size_t size, int flags) {
  // The system leaves quick-acknowledgement mode by itself (after a send that follows a receive
  // closely), so it is asked for again before each receive.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
  return ::recv(fd, data, size, flags);
}

}  // namespace orvandel
