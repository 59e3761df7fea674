/*
 * Runs a test's programs as child processes. Both ways in start the child through Spawn, which
 * builds the argument and environment arrays and returns a pid or -1. RunProcess then reads the
 * child's standard output from a pipe until end of file or the deadline, and reaps the child
 * before it returns. RunningProcess leaves the output alone and keeps the pid, which Alive and the
 * destructor share; whichever of them sees the end first does the reaping.
 */
#include "tests/host/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>

extern char** environ;

namespace orvandel::test_support {
namespace {

// The map holds one entry per name, so a later text replaces an earlier one: PATH=/a from environ
// and PATH=/b from extra leave just PATH=/b. The result is ordered by name.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    variables[text.substr(0, text.find('='))] = text;
  }
  for (const std::string& text : extra)
    variables[text.substr(0, text.find('='))] = text;
  std::vector<std::string> merged;
  for (const auto& [name, text] : variables)
    merged.push_back(text);
  return merged;
}

// The pointers lead into the strings' own buffers, so texts must outlive the result and stay
// unchanged while it is in use. The closing null ends the array, as exec requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the program with its output into output_fd (or ours when -1); returns its pid or -1.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const ProcessOptions& options, int output_fd) {
  std::vector<std::string> argv = {options.program_name.empty() ? program : options.program_name};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = MergedEnvironment(options.environment);
  std::vector<char*> argv_pointers = Pointers(argv);
  std::vector<char*> envp_pointers = Pointers(envp);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on descriptor 1 does not inherit close-on-exec, so it survives into the program while
  // the pipe's original ends close there.
  if (output_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, output_fd, 1);
  if (!options.working_directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());
  }
  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv_pointers.data(),
                                envp_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

int ExitCodeOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
  ProcessResult result;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0)
    return result;
  const pid_t pid = Spawn(program, arguments, options, pipe_fds[1]);
  // Our copy of the write end must go before reading starts; while it is open, read would never
  // report end of file.
  close(pipe_fds[1]);
  if (pid < 0) {
    close(pipe_fds[0]);
    return result;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeout_ms);
  bool timed_out = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The time left is cut to whole milliseconds, so less than one millisecond counts as none.
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd poll_fd = {pipe_fds[0], POLLIN, 0};
    // A poll that ran out or was interrupted goes back to the deadline check, which alone decides
    // on a timeout.
    if (poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0)
      continue;
    char buffer[4096];
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    result.output.append(buffer, static_cast<size_t>(n));
  }
  close(pipe_fds[0]);
  if (timed_out)
    kill(pid, SIGKILL);
  int status = 0;
  // Waiting also after SIGKILL reaps the child, so no zombie stays behind.
  waitpid(pid, &status, 0);
  result.exit_code = timed_out ? -1 : ExitCodeOf(status);
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.timed_out = timed_out;
  return result;
}

std::string HowItEnded(const ProcessResult& result) {
  // This is asked first because a process killed at its deadline normally carries signal 9 too.
  if (result.timed_out)
    return "timed out";
  if (result.signal != 0)
    return "killed by signal " + std::to_string(result.signal);
  return "exit code " + std::to_string(result.exit_code);
}

RunningProcess::RunningProcess(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const ProcessOptions& options)
    : pid_(Spawn(program, arguments, options, -1)), exit_status_(0) {}

// Once Alive has reaped the process, pid_ is -1 and nothing is signalled here; the system may have
// given that number to another process.
RunningProcess::~RunningProcess() {
  if (pid_ < 0)
    return;
  kill(pid_, SIGKILL);
  waitpid(pid_, &exit_status_, 0);
}

bool RunningProcess::Alive() {
  if (pid_ < 0)
    return false;
  // With WNOHANG, waitpid gives 0 while the process runs and its pid once it has ended, which also
  // reaps it.
  if (waitpid(pid_, &exit_status_, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

}  // namespace orvandel::test_support
