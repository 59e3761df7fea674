// Lines for a list box in tests: `prefix` and a number, counting from 0.
#pragma once

#include <string>
#include <vector>

namespace orvandel::test_support {

inline std::vector<std::string> Rows(int count, const std::string& prefix = "alt.binaries.row.") {
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i)
    rows.push_back(prefix + std::to_string(i));
  return rows;
}

}  // namespace orvandel::test_support
