// Where lines end, by the one rule every reader of lines follows (files, server replies, web
// pages, the word search): a line ends at LF, CR or CR LF, and the line end is not part of the
// line. Bytes often come in pieces: a CR that ends a piece may be the first half of a CR LF
// whose LF begins the next piece.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvandel {

inline bool IsLineEndByte(char c) {
  return c == '\n' || c == '\r';
}

// The index of the first LF or CR in `bytes` at or after `from`, or npos when there is none.
// Quick also over lines hundreds of megabytes long, and over CR-only line ends.
size_t FindLineEnd(std::string_view bytes, size_t from = 0);

// The index of the last LF or CR in `bytes`, or npos when there is none.
size_t FindLastLineEnd(std::string_view bytes);

struct LineEnd {
  size_t next = 0;            // the index just past the line end
  bool may_continue = false;  // a CR ends `bytes`: an LF that begins the next piece belongs to it
};

// The line end that begins at `at`: one byte, or two for CR LF.
// REQUIRES: at < bytes.size() and IsLineEndByte(bytes[at]).
inline LineEnd PassLineEnd(std::string_view bytes, size_t at) {
  if (bytes[at] == '\n')
    return {at + 1, false};
  if (at + 1 == bytes.size())
    return {at + 1, true};
  return {bytes[at + 1] == '\n' ? at + 2 : at + 1, false};
}

}  // namespace orvandel
