// Joins texts into one string. GCC 12 at -O3 misreports `"literal" + std::string&&` as an
// overlapping copy (-Wrestrict); building the result by appends says the same thing plainly.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace orvandel::test_support {

inline std::string Concat(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (std::string_view part : parts)
    size += part.size();
  std::string joined;
  joined.reserve(size);
  for (std::string_view part : parts)
    joined.append(part);
  return joined;
}

}  // namespace orvandel::test_support
