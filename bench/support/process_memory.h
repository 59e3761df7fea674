// What a process holds in memory, as the benchmarks read it: resident and peak resident set
// from /proc, and the bytes this process's allocator has handed out and not taken back.
#pragma once

#include <malloc.h>
#include <sys/types.h>

#include <fstream>
#include <string>

namespace orvandel::bench {

// A field of /proc/PID/status in kB ("VmRSS", "VmHWM"), or -1 when it cannot be read.
inline long StatusKb(const std::string& field, const std::string& pid = "self") {
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0)
      return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

inline long ResidentKb(pid_t pid) {
  return StatusKb("VmRSS", std::to_string(pid));
}
inline long ResidentKb() {
  return StatusKb("VmRSS");
}
inline long PeakResidentKb() {
  return StatusKb("VmHWM");
}

// Bytes in use from the allocator, over every arena (what the program holds, without the
// freed memory the allocator keeps).
inline double HeapInUseBytes() {
  const struct mallinfo2 info = ::mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);  // small blocks, and mapped ones
}

}  // namespace orvandel::bench
