/*
 * Gives OpenSSL a BIO whose reads and writes are each a single receive or send on the caller's
 * descriptor. NewSocketBio keeps the descriptor's number in the BIO's data pointer, where the
 * callbacks find it. A call that would block returns 0 with a retry flag set, which OpenSSL
 * reports as a want; a 0 without that flag is an end or a fault.
 */
#include "app/transport/socket_bio.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdint>

#include "app/transport/socket_receive.h"

namespace orvandel {

namespace {

int FdOf(BIO* bio) {
  return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
}

bool TryAgain(int error) {
  return error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
}

int Write(BIO* bio, const char* data, size_t size, size_t* written) {
  // A retry flag left from an earlier call would make a hard failure look like a wait.
  BIO_clear_retry_flags(bio);
  const ssize_t n = ::send(FdOf(bio), data, size, MSG_NOSIGNAL);
  if (n > 0) {
    *written = static_cast<size_t>(n);
    return 1;
  }
  if (n < 0 && TryAgain(errno))
    BIO_set_retry_write(bio);
  return 0;
}

int Read(BIO* bio, char* data, size_t size, size_t* read) {
  BIO_clear_retry_flags(bio);
  const ssize_t n = ReceiveAcknowledgingAtOnce(FdOf(bio), data, size, 0);
  if (n > 0) {
    *read = static_cast<size_t>(n);
    return 1;
  }
  // A receive of 0 sets no errno, so the end is settled before TryAgain looks at it.
  if (n == 0)
    BIO_set_flags(bio, BIO_FLAGS_IN_EOF);  // OpenSSL asks BIO_eof to tell an end from a fault
  else if (TryAgain(errno))
    BIO_set_retry_read(bio);
  return 0;
}

long Control(BIO* bio, int command, long, void*) {
  switch (command) {
    // OpenSSL flushes during the handshake and takes 0 as a failure.
    case BIO_CTRL_FLUSH:
      return 1;  // nothing is held back
    case BIO_CTRL_EOF:
      return BIO_test_flags(bio, BIO_FLAGS_IN_EOF) != 0;
    default:
      return 0;
  }
}

const BIO_METHOD* Method() {
  // Made once and kept for the life of the process, as OpenSSL's own methods are.
  static BIO_METHOD* const method = [] {
    BIO_METHOD* made =
        BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "socket without SIGPIPE");
    if (made != nullptr) {
      BIO_meth_set_write_ex(made, Write);
      BIO_meth_set_read_ex(made, Read);
      BIO_meth_set_ctrl(made, Control);
    }
    return made;
  }();
  return method;
}

}  // namespace

BIO* NewSocketBio(int fd) {
  const BIO_METHOD* method = Method();
  if (method == nullptr)
    return nullptr;
  BIO* bio = BIO_new(method);
  if (bio == nullptr)
    return nullptr;
  BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
  BIO_set_init(bio, 1);
  return bio;
}

}  // namespace orvandel
