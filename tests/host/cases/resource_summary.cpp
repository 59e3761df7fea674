#include "tests/host/cases/resource_summary.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace orvandel::test_support {
namespace {

uint64_t Fnv1a64(const std::string& bytes) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (char c : bytes) {
    // The cast keeps a byte from 0x80 up from being sign-extended into the upper hash bits where
    // char is signed.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ull;
  }
  return hash;
}

}  // namespace

std::vector<std::string> SummaryLines(std::vector<ResourceRecord> records) {
  // Sorts the function's own copy; the caller's records keep their order.
  std::sort(records.begin(), records.end(), [](const ResourceRecord& a, const ResourceRecord& b) {
    return std::tie(a.type, a.id, a.language) < std::tie(b.type, b.id, b.language);
  });
  std::vector<std::string> lines;
  for (const ResourceRecord& r : records) {
    // The longest line, with three 10-digit numbers and a 20-digit size, has 100 characters.
    char line[160];
    std::snprintf(line, sizeof line, "type %u id %u language %u size %zu fnv1a64 %016llX",
                  static_cast<unsigned>(r.type), static_cast<unsigned>(r.id),
                  static_cast<unsigned>(r.language), r.bytes.size(),
                  static_cast<unsigned long long>(Fnv1a64(r.bytes)));
    lines.push_back(line);
  }
  return lines;
}

}  // namespace orvandel::test_support
