// The names a class archive gives its entries: printable ASCII without blanks, never empty. The
// writer makes only such names and the reader accepts no other.
#pragma once

#include <string_view>

namespace orvandel::vm {

inline bool IsClassArchiveName(std::string_view name) {
  if (name.empty())
    return false;
  for (char c : name) {
    if (c <= 0x20 || c >= 0x7F)
      return false;
  }
  return true;
}

}  // namespace orvandel::vm
