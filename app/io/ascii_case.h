// Letter case of ASCII only, for what protocols and files spell in any case (URL schemes, header
// and zone names, netrc host names): bytes outside A-Z are compared as they are, whatever the
// locale says of them.
#pragma once

#include <string_view>

namespace orvandel {

// `c` with A-Z made a-z.
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Whether `a` and `b` are equal but for the letter case of A-Z.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i]))
      return false;
  }
  return true;
}

// Whether `text` begins with `prefix` but for the letter case of A-Z.
constexpr bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace orvandel
