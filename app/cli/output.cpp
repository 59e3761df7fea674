/*
 * Writes results and complaints straight to their descriptors through one loop, without a buffer
 * to flush; named files go to WriteFileReplacing.
 */
#include "app/cli/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvandel::cli {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // A signal such as Ctrl-C can interrupt the write before any byte is taken; the same bytes are
    // tried again.
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    // A write may take only part.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

WriteResult WriteStandardOutput(std::string_view bytes) {
  if (WriteAll(STDOUT_FILENO, bytes))
    return {true, {}};
  return {false, std::strerror(errno)};
}

WriteResult WriteOutput(const std::string& target, std::string_view bytes) {
  if (target == kStandardOutput)
    return WriteStandardOutput(bytes);
  return WriteFileReplacing(target, bytes);
}

void Complain(std::string_view command, const std::string& message) {
  WriteAll(STDERR_FILENO, "orvandel-cli " + std::string(command) + ": " + message + "\n");
}

}  // namespace orvandel::cli
