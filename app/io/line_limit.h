// One limit for every line the program reads: lines of files, reply lines of servers, lines of
// web pages. What exceeds it never grows memory without bound; each reader says what happens to
// such a line.
#pragma once

#include <cstddef>

namespace orvandel {

// The longest line, in bytes without its line end, that any reader accepts.
inline constexpr size_t kMaxLineBytes = size_t{1} << 20;

}  // namespace orvandel
