#include "app/transport/connect_result.h"

#include <sys/socket.h>

#include <cerrno>

namespace orvandel {

Connected ConnectResult(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
    return Connected::kNo;
  if (error == 0 || error == EPIPE)
    return Connected::kYes;
  return error == ECONNRESET ? Connected::kThenReset : Connected::kNo;
}

}  // namespace orvandel
