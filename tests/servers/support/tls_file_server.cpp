#include "tests/servers/support/tls_file_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace orvandel::test_support {

namespace {

// Starts `argv` in `folder` with its output appended to `log`; the pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& folder,
            const std::string& log) {
  std::vector<char*> args;
  for (const auto& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in this order, so a relative `log` would be resolved inside `folder`; the
  // folder given to TlsFileServer should therefore be an absolute path.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

bool RunToSuccess(const std::vector<std::string>& argv, const std::string& folder,
                  const std::string& log) {
  const pid_t pid = Spawn(argv, folder, log);
  int status = 0;
  // The pid is checked first because waitpid(-1) would wait for any child of the test process.
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A port nothing listens on just now.
uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  uint16_t port = 0;
  // Binding with port 0 makes the kernel choose a free one, which getsockname then reads back; 0
  // is returned if either fails.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  ::close(fd);
  return port;
}

bool Accepts(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

TlsFileServer::TlsFileServer(const std::string& folder) : folder_(folder) {
  const std::string log = folder_ + "/tls-server.log";
  if (!RunToSuccess({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                     "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=127.0.0.1", "-days",
                     "2", "-keyout", "key.pem", "-out", "cert.pem"},
                    folder_, log)) {
    return;
  }
  port_ = FreePort();
  // The file names and the pages served by -WWW are relative to the working directory, which Spawn
  // sets to the folder.
  pid_ = Spawn({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port_), "-cert",
                "cert.pem", "-key", "key.pem", "-WWW"},
               folder_, log);
  if (pid_ <= 0)
    return;
  // At most 500 tries with 10 ms between them, so about 5 seconds.
  for (int i = 0; i < 500 && !Accepts(port_); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TlsFileServer::~TlsFileServer() {
  if (pid_ <= 0)
    return;
  ::kill(pid_, SIGTERM);
  // Waiting reaps the child and ensures that it no longer writes to the folder once the destructor
  // returns.
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

std::string TlsFileServer::Log() const {
  return ReadBytes(folder_ + "/tls-server.log");
}

}  // namespace orvandel::test_support
