#include "app/servers/page_lines.h"

#include <cstring>

namespace orvandel {

// memchr and memrchr rather than a loop over the bytes: a skipped line can be hundreds of
// megabytes long.
size_t FirstLineEnd(std::string_view bytes) {
  if (bytes.empty())
    return std::string_view::npos;  // its data may be null, which memchr must not get
  const auto* begin = bytes.data();
  const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', bytes.size()));
  const size_t before = lf == nullptr ? bytes.size() : static_cast<size_t>(lf - begin);
  const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', before));
  if (cr != nullptr)
    return static_cast<size_t>(cr - begin);
  return lf == nullptr ? std::string_view::npos : before;
}

size_t LastLineEnd(std::string_view bytes) {
  if (bytes.empty())
    return std::string_view::npos;
  const auto* begin = bytes.data();
  const auto* lf = static_cast<const char*>(::memrchr(begin, '\n', bytes.size()));
  const size_t after = lf == nullptr ? 0 : static_cast<size_t>(lf - begin) + 1;
  const auto* cr = static_cast<const char*>(::memrchr(begin + after, '\r', bytes.size() - after));
  if (cr != nullptr)
    return static_cast<size_t>(cr - begin);
  return lf == nullptr ? std::string_view::npos : after - 1;
}

}  // namespace orvandel
