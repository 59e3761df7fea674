// orvandel-cli run as a process, as a shell runs it: its own working folder, standard output
// and standard error read whole (standard error on a pseudo-terminal when asked), Ctrl-C sent
// as SIGINT, the exit status as the shell sees it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace orvandel::test_support {

struct CliRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;  // standard output, whole
  std::string err;  // standard error, whole (through the terminal's line discipline when one)
};

struct CliSetup {
  std::string folder = ".";         // the working folder
  bool terminal_stderr = false;     // standard error a pseudo-terminal instead of a pipe
  bool read_output_at_end = false;  // standard output is not read until Finish
};

class CliProcess {
 public:
  CliProcess(const std::vector<std::string>& args, const CliSetup& setup)
      : read_output_at_end_(setup.read_output_at_end) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    int err_read = -1;
    int err_write = -1;
    if (setup.terminal_stderr) {
      err_read = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (err_read < 0 || ::grantpt(err_read) != 0 || ::unlockpt(err_read) != 0)
        throw std::runtime_error("no pseudo-terminal");
      err_write = ::open(::ptsname(err_read), O_RDWR | O_NOCTTY | O_CLOEXEC);
    } else {
      int err[2];
      if (::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
      err_read = err[0];
      err_write = err[1];
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_write, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, setup.folder.c_str());
    std::vector<std::string> words{ORVANDEL_CLI_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err_write);
    if (spawned != 0)
      throw std::runtime_error("cannot start orvandel-cli");
    out_fd_ = out[0];
    err_fd_ = err_read;
    if (!read_output_at_end_)
      out_reader_ = std::thread([this] { Drain(out_fd_, &out_); });
    err_reader_ = std::thread([this] { Drain(err_fd_, &err_); });
  }
  ~CliProcess() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      Finish();
    }
  }
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  // Ctrl-C.
  void Interrupt() { ::kill(pid_, SIGINT); }

  // Waits until standard error holds `text`, or `ms` pass.
  bool WaitForError(std::string_view text, int ms = 20000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (err_.find(text) != std::string::npos)
          return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Waits for the end (killing the process after `ms`) and returns what it did.
  CliRun Finish(int ms = 60000) {
    CliRun run;
    if (read_output_at_end_ && !out_reader_.joinable())
      out_reader_ = std::thread([this] { Drain(out_fd_, &out_); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int wait_status = 0;
    while (::waitpid(pid_, &wait_status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &wait_status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    reaped_ = true;
    out_reader_.join();
    err_reader_.join();
    ::close(out_fd_);
    ::close(err_fd_);
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    std::lock_guard<std::mutex> lock(mutex_);
    run.out = out_;
    run.err = err_;
    return run;
  }

 private:
  // Reads `fd` to its end (a pseudo-terminal ends with EIO once the process has gone).
  void Drain(int fd, std::string* into) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return;
      std::lock_guard<std::mutex> lock(mutex_);
      into->append(buffer, static_cast<size_t>(n));
    }
  }

  const bool read_output_at_end_;  // standard output is left unread until Finish
  pid_t pid_ = -1;                 // the process
  bool reaped_ = false;            // waited for
  int out_fd_ = -1;                // read end of its standard output
  int err_fd_ = -1;                // read end of its standard error (pipe or terminal)
  std::mutex mutex_;               // guards out_ and err_
  std::string out_;                // standard output so far
  std::string err_;                // standard error so far
  std::thread out_reader_;         // drains out_fd_
  std::thread err_reader_;         // drains err_fd_
};

// Runs orvandel-cli with `args` in `folder` to its end.
inline CliRun RunCli(const std::vector<std::string>& args, const std::string& folder = ".") {
  CliSetup setup;
  setup.folder = folder;
  return CliProcess(args, setup).Finish();
}

}  // namespace orvandel::test_support
