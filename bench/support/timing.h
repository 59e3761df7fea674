// Small helpers the benchmarks share for their figures.
#pragma once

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

}  // namespace orvandel::bench
