// Start-up benchmark: starts the probe as a new process, times it from fork to its window's
// first paint, then reads its resident memory once idle; the same for a bare Qt window of the
// same size and for one with a single label (which loads the fonts, as any window with text
// must); prints medians and the ratios of the main window to those two, on the platform the
// environment gives Qt (QT_QPA_PLATFORM; xcb on an X display).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/support/process_memory.h"
#include "bench/support/timing.h"

namespace {

struct Sample {
  double first_paint_ms = 0;
  long rss_kb = 0;
};

Sample RunOnce(const std::string& probe, const char* mode) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0)
    std::exit(1);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    const std::string fd = std::to_string(pipe_fds[1]);
    ::execl(probe.c_str(), probe.c_str(), mode, fd.c_str(), nullptr);
    std::_Exit(127);
  }
  ::close(pipe_fds[1]);
  char byte;
  Sample sample;
  if (::read(pipe_fds[0], &byte, 1) == 1) {
    sample.first_paint_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  ::close(pipe_fds[0]);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // idle
  sample.rss_kb = orvandel::bench::ResidentKb(pid);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return sample;
}

// The median of one field of the samples.
template <typename Field>
double Median(const std::vector<Sample>& samples, Field field) {
  std::vector<double> values;
  for (const auto& s : samples)
    values.push_back(static_cast<double>(s.*field));
  return orvandel::bench::Median(std::move(values));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROBE [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string probe = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
  std::vector<Sample> real, bare, label;
  for (const char* mode : {"bare", "orvandel", "label"})
    RunOnce(probe, mode);  // warm the file cache for each
  for (int i = 0; i < runs; ++i) {
    bare.push_back(RunOnce(probe, "bare"));
    real.push_back(RunOnce(probe, "orvandel"));
    label.push_back(RunOnce(probe, "label"));
  }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string where = platform != nullptr ? platform : "the default platform";
  const double real_ms = Median(real, &Sample::first_paint_ms);
  const double bare_ms = Median(bare, &Sample::first_paint_ms);
  const double label_ms = Median(label, &Sample::first_paint_ms);
  const double real_mb = Median(real, &Sample::rss_kb) / 1024.0;
  const double bare_mb = Median(bare, &Sample::rss_kb) / 1024.0;
  std::printf(
      "first paint on %s: Orvandel %.1f ms, a bare window with one label %.1f ms, ratio %.2f "
      "(goal <= 1.30); an empty bare window %.1f ms, ratio %.2f\n",
      where.c_str(), real_ms, label_ms, real_ms / label_ms, bare_ms, real_ms / bare_ms);
  std::printf(
      "resident when idle on %s: Orvandel %.1f MB, bare Qt window %.1f MB, +%.1f MB (goal <= 20)\n",
      where.c_str(), real_mb, bare_mb, real_mb - bare_mb);
  return 0;
}
