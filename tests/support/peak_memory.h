// The process's own resident memory as the kernel counts it, for memory bounds in tests: a
// figure read from the process, never a timing.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/proc_status.h"

namespace orvandel::testing {

// A "Vm..." figure of /proc/self/status in bytes (VmRSS now, VmHWM the peak), -1 when unread.
inline int64_t StatusBytes(const std::string& field) {
  const std::optional<int64_t> kib = ProcStatusNumber(field);  // given in kB
  return kib ? *kib * 1024 : -1;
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
