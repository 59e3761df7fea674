// The history's clock: when a scan starts, a ban is set or an age is counted from.
#pragma once

#include <chrono>
#include <cstdint>

namespace orvandel {

// The time now, in Unix seconds (the wall clock: the history's times are dates, not intervals).
inline int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace orvandel
