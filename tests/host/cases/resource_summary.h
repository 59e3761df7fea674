// A resource as an executable carries it, and a line that sums it up: what the Linux test reads
// from the program's ELF file and tests/host/windows/resource_list.cpp from a Windows executable
// are compared with what the program must carry, line by line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvandel::test_support {

struct ResourceRecord {
  uint32_t type;      // 6 string block, 10 RCDATA
  uint32_t id;        // for a string block its block number
  uint32_t language;  // language identifier
  std::string bytes;  // the data
};

// One line per resource, ordered by type, identifier and language:
// "type T id I language L size S fnv1a64 H" (H: 16 hexadecimal digits of the data's FNV-1a hash).
std::vector<std::string> SummaryLines(std::vector<ResourceRecord> records);

}  // namespace orvandel::test_support
