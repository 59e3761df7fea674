// Times whole runs of two programs, alternating, and prints the medians and their ratio.
//   bench_launch_timing HOST REFERENCE RUNS
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "bench/support/timing.h"

// Each program is spawned as a child with this process's environment and timed until it has been
// reaped, so creation, loading and exit all count. The first failed run ends the benchmark with
// exit code 1, before any figure is printed.
extern char** environ;

namespace {

using orvandel::bench::Median;

// Wall time of one run in milliseconds, or a negative value when it failed.
double RunOnce(const std::string& program) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  // posix_spawn does not search PATH, so a name without a slash means a file in the current
  // directory.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_launch_timing HOST REFERENCE RUNS\n");
    return 2;
  }
  // atoi gives 0 for text that is no number, so "abc", "0" and "-3" all become one run and Median
  // gets at least one sample.
  const int runs = std::max(1, std::atoi(argv[3]));
  std::vector<double> host;
  std::vector<double> reference;
  for (int i = 0; i < runs; ++i) {
    // Taking turns spreads slow drift in machine load over both programs.
    host.push_back(RunOnce(argv[1]));
    reference.push_back(RunOnce(argv[2]));
    if (host.back() < 0 || reference.back() < 0) {
      std::fprintf(stderr, "a run failed\n");
      return 1;
    }
  }
  const double host_ms = Median(host);
  const double reference_ms = Median(reference);
  std::printf("host launch (COM start-up, launcher thread, archive, memfd + dlopen): %.2f ms\n",
              host_ms);
  std::printf("reference (program linked with the module, direct call):            %.2f ms\n",
              reference_ms);
  // With medians of 12 ms and 8 ms this prints 1.50.
  std::printf("ratio host / reference: %.2f (median of %d runs each)\n", host_ms / reference_ms,
              runs);
  return 0;
}
