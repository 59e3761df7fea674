// The 40 valid server names the INN server's Path group was fed with (tests/inn/path-servers.txt),
// for the tests that read them back.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orvandel::test_support {

// The names in the order of the file, in lower case.
inline std::vector<std::string> FedServers() {
  std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "path-servers.txt");
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty())
      names.push_back(line);
  }
  return names;
}

inline std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace orvandel::test_support
