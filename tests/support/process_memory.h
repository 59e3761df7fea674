// Memory figures of this process, read from the system, for bounds on memory in tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/proc_status.h"

namespace orvandel::test_support {

// A field of /proc/self/status given in kB ("VmHWM", "VmRSS"), in bytes; 0 when absent.
inline uint64_t StatusFieldBytes(const std::string& field) {
  const std::optional<int64_t> kib = ProcStatusNumber(field);
  return kib && *kib > 0 ? static_cast<uint64_t>(*kib) * 1024 : 0;
}

// The resident memory now.
inline uint64_t ResidentBytes() {
  return StatusFieldBytes("VmRSS");
}

// The highest resident memory since the process started or since the last ResetPeakResident().
inline uint64_t PeakResidentBytes() {
  return StatusFieldBytes("VmHWM");
}

// Starts a new peak from the resident memory now (Linux: "5" to clear_refs).
inline bool ResetPeakResident() {
  std::ofstream clear_refs("/proc/self/clear_refs");
  clear_refs << "5";
  clear_refs.flush();
  return static_cast<bool>(clear_refs);
}

// How far the peak rose above the memory resident when it was made: construct before the work,
// ask GrowthBytes() after it.
class PeakGrowth {
 public:
  PeakGrowth() {
    ResetPeakResident();
    start_ = ResidentBytes();
  }
  uint64_t GrowthBytes() const {
    const uint64_t peak = PeakResidentBytes();
    return peak > start_ ? peak - start_ : 0;
  }

 private:
  uint64_t start_ = 0;  // resident bytes when the peak was reset
};

inline constexpr uint64_t kMiB = uint64_t{1} << 20;

// Whether memory freed stays resident for a while: AddressSanitizer keeps freed blocks in a
// quarantine, so under it a peak counts every allocation made, not what was held at once.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kFreedMemoryStaysResident = true;
#else
inline constexpr bool kFreedMemoryStaysResident = false;
#endif

}  // namespace orvandel::test_support
