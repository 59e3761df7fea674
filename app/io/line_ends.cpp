#include "app/io/line_ends.h"

#include <string.h>

#include <algorithm>
#include <cstring>

namespace orvandel {

namespace {

// memchr and memrchr look for one byte at a time. Looking for LF and then for CR before it is
// quick while lines end in LF; block by block, a file whose lines end in CR alone costs no more.
constexpr size_t kBlock = 4096;

}  // namespace

size_t FindLineEnd(std::string_view bytes, size_t from) {
  while (from < bytes.size()) {
    const size_t size = std::min(kBlock, bytes.size() - from);
    const char* block = bytes.data() + from;
    const auto* lf = static_cast<const char*>(std::memchr(block, '\n', size));
    const size_t before = lf == nullptr ? size : static_cast<size_t>(lf - block);
    const auto* cr = static_cast<const char*>(std::memchr(block, '\r', before));
    if (cr != nullptr)
      return from + static_cast<size_t>(cr - block);
    if (lf != nullptr)
      return from + before;
    from += size;
  }
  return std::string_view::npos;
}

size_t FindLastLineEnd(std::string_view bytes) {
  size_t end = bytes.size();
  while (end > 0) {
    const size_t size = std::min(kBlock, end);
    const char* block = bytes.data() + (end - size);
    const auto* lf = static_cast<const char*>(::memrchr(block, '\n', size));
    const size_t after = lf == nullptr ? 0 : static_cast<size_t>(lf - block) + 1;
    const auto* cr = static_cast<const char*>(::memrchr(block + after, '\r', size - after));
    if (cr != nullptr)
      return end - size + static_cast<size_t>(cr - block);
    if (lf != nullptr)
      return end - size + after - 1;
    end -= size;
  }
  return std::string_view::npos;
}

}  // namespace orvandel
