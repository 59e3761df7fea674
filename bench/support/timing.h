// Small helpers the benchmarks share for their figures.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace orvandel::bench {

using Clock = std::chrono::steady_clock;

// A duration in milliseconds.
inline double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The median of `values` (the upper one of an even count).
// REQUIRES: `values` is not empty.
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The CPU seconds, user and system, that `usage` counts.
inline double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds so far of the whole process (RUSAGE_SELF) or of the calling thread (RUSAGE_THREAD).
inline double CpuSeconds(int who = RUSAGE_SELF) {
  rusage usage{};
  ::getrusage(who, &usage);
  return CpuSeconds(usage);
}

// Calls `run` `runs` times and returns the figures of the run with the median wall time (the
// upper one of an even count).
// REQUIRES: `runs` >= 1; `run` returns figures with a field `wall`.
template <typename Run>
auto MedianByWall(int runs, const Run& run) {
  std::vector<decltype(run())> all;
  for (int k = 0; k < runs; ++k)
    all.push_back(run());
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.wall < b.wall; });
  return all[all.size() / 2];
}

}  // namespace orvandel::bench
