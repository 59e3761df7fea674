// Running a program as a whole process in a test, with its standard output captured.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace orvandel::test_support {

struct ProcessResult {
  int exit_code = -1;  // -1 when it did not exit normally (killed, timed out)
  int signal = 0;      // the signal that ended it, else 0
  bool timed_out = false;
  std::string output;  // everything it wrote to standard output
};

// "exit code 3", "killed by signal 9", "timed out": for a failing test's message.
std::string HowItEnded(const ProcessResult& result);

struct ProcessOptions {
  std::vector<std::string> environment;  // NAME=VALUE added to (or replacing in) ours
  std::string working_directory;         // empty: ours
  int timeout_ms = 60000;                // then the process is killed
  std::string program_name;              // argv[0]; empty: the program's path
};

// Runs program with the given arguments, no shell involved; waits for it.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

// A process that runs until this object ends, which kills and reaps it.
class RunningProcess {
 public:
  RunningProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const ProcessOptions& options);
  ~RunningProcess();
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  // True while it has not ended.
  bool Alive();

 private:
  pid_t pid_;        // -1 when it could not be started or has been reaped
  int exit_status_;  // from waitpid once reaped
};

}  // namespace orvandel::test_support
