#include "app/cli/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/io/link_chain.h"
#include "app/io/unique_fd.h"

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
  struct stat st;
  if (::stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
    return WriteFileReplacing(target, bytes);
  // A device, a FIFO or a pipe of the shell's (>(cmd), a link in /dev/fd): written straight, as
  // every Unix tool writes there, once its links have passed the rule a file's links pass.
  const LinkChainFollowed followed = FollowLinkChain(target);
  if (!followed.ok)
    return {false, followed.error};
  // A FIFO without a reader holds the open until one comes, as it holds every writer; Ctrl-C
  // twice ends the wait.
  UniqueFd fd;
  do {
    fd.reset(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  } while (!fd.valid() && errno == EINTR);
  if (!fd.valid())
    return {false, std::strerror(errno)};
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode))
    return WriteFileReplacing(target, bytes);  // a file took its place meanwhile
  if (!WriteAll(fd.get(), bytes))
    return {false, std::strerror(errno)};
  return {true, {}};
}

void Complain(std::string_view command, const std::string& message) {
  const std::string name =
      command.empty() ? "orvandel-cli" : "orvandel-cli " + std::string(command);
  WriteStandardError(name + ": " + message + "\n");
}

void WriteStandardError(std::string_view text) {
  WriteAll(STDERR_FILENO, text);
}

}  // namespace orvandel::cli
