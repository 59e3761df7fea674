// Writes the benchmark master list: make_groups_list FILE [LINES]
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bench/search/groups_list_generator.h"

// Builds the whole list in memory from the generator's default seed, so equal LINES give equal
// bytes, then writes it out at once.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [LINES]\n", argv[0]);
    return 2;
  }
  // Text that is not a number parses as 0, which yields an empty file.
  const size_t lines = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 80000;
  const std::string bytes = orvandel::bench::GenerateMasterList(lines);
  // Binary mode keeps each CR LF as generated; the temporary stream flushes and closes as this
  // statement ends.
  std::ofstream(argv[1], std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return 0;
}
