/*
 * Checks an entry byte by byte, stopping at the first one outside the accepted set.
 */
#include "app/io/host_name.h"

namespace orvandel {

namespace {

// Unsigned, because 0xC3 as a signed char would be negative and miss the 0x80 test.
bool HostByte(unsigned char c) {
  if (c >= 0x80)
    return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
    return true;
  return c == '-' || c == '_' || c == '.' || c == ':' || c == '%';
}

}  // namespace

bool CouldNameAHost(std::string_view entry) {
  if (entry.empty())
    return false;
  for (const char c : entry) {
    if (!HostByte(static_cast<unsigned char>(c)))
      return false;
  }
  return true;
}

}  // namespace orvandel
