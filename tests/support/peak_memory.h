// The process's own resident memory as the kernel counts it, for memory bounds in tests: a
// figure read from the process, never a timing.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace orvandel::testing {

// A "Vm..." figure of /proc/self/status in bytes (VmRSS now, VmHWM the peak), -1 when unread.
inline int64_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0)
      return std::stoll(line.substr(field.size() + 1)) * 1024;  // given in kB
  }
  return -1;
}

inline int64_t ResidentBytes() {
  return StatusBytes("VmRSS");
}

inline int64_t PeakResidentBytes() {
  return StatusBytes("VmHWM");
}

// Sets the peak back to what is resident now, so a later peak belongs to what ran since.
// Returns whether the kernel took it.
inline bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

}  // namespace orvandel::testing
