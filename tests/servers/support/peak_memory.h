// The process's peak resident memory, as the kernel counts it (VmHWM), for memory bounds in
// tests: a figure read from the process, never a timing.
#pragma once

#include <fstream>
#include <string>

namespace orvandel::testing {

// Starts the peak afresh at the present resident size, so that what ran before does not count.
// Returns false where the kernel does not allow it; the peak then covers the whole run.
inline bool ResetPeakMemory() {
  std::ofstream clear_refs("/proc/self/clear_refs");
  clear_refs << "5";
  clear_refs.flush();
  return static_cast<bool>(clear_refs);
}

// The peak resident memory in MiB since the start or the last reset; -1 when unknown.
inline long PeakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      long kib = -1;
      status >> kib;
      return kib < 0 ? -1 : kib / 1024;
    }
    std::getline(status, key);
  }
  return -1;
}

}  // namespace orvandel::testing
