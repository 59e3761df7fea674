// Writing a DNRC class archive: the header ("DNRC", entry count, 1, 0), the 12-byte entry table,
// the names back to back each with its zero byte, then the data back to back with no padding.
// All integers 32-bit little-endian; offsets count from the archive's first byte.
#pragma once

#include <string>
#include <vector>

namespace orvandel::tools {

struct ArchiveEntry {
  std::string name;  // ASCII, no zero byte
  std::string data;  // the entry's bytes
};

// The archive's bytes, entries in the given order. Returns false (and why, in *error) when a
// name is empty or not plain ASCII, or the archive would not fit 32-bit offsets.
bool WriteClassArchive(const std::vector<ArchiveEntry>& entries, std::string* archive,
                       std::string* error);

}  // namespace orvandel::tools
