// The figures the kernel gives about this process in /proc/self/status ("Threads:", "VmRSS:",
// ...), read fresh at each call, for tests that look at the process from outside its code.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace orvandel::test_support {

// The number that follows "FIELD:" on its line of /proc/self/status (for "VmRSS" the figure in
// kB, without its unit); nothing when the file or the field is missing or holds no number.
inline std::optional<int64_t> ProcStatusNumber(std::string_view field) {
  std::ifstream status("/proc/self/status");
  const std::string key = std::string(field) + ":";
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, key.size(), key) != 0)
      continue;
    std::istringstream rest(line.substr(key.size()));
    int64_t number = 0;
    if (rest >> number)
      return number;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace orvandel::test_support
