/*
 * Decodes text in two passes: one counts the groups, the other writes their units. Both step with
 * the same group reader, so the count and the units written agree, and Utf8ToWide puts a single
 * allocation between them.
 */
#include "host/utf8_text.h"

namespace {

int GroupLength(unsigned char lead) {
  if (lead < 0x80)
    return 1;
  if ((lead & 0xE0) == 0xC0)
    return 2;
  return 3;
}

// Reads the group at text into *unit; returns its length, or 0 at the terminator (also one
// inside the group).
int ReadGroup(const unsigned char* text, WCHAR* unit) {
  const unsigned char lead = text[0];
  if (lead == 0)
    return 0;
  const int length = GroupLength(lead);
  // Looks at the bytes in order and stops at the first zero, so E2 82 00 gives 0 and nothing past
  // its end is read.
  for (int i = 1; i < length; ++i) {
    if (text[i] == 0)
      return 0;
  }
  // For example, E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
  if (length == 1) {
    *unit = lead;
  } else if (length == 2) {
    *unit = static_cast<WCHAR>(((lead & 0x1F) << 6) | (text[1] & 0x3F));
  } else {
    *unit = static_cast<WCHAR>(((lead & 0x0F) << 12) | ((text[1] & 0x3F) << 6) | (text[2] & 0x3F));
  }
  return length;
}

}  // namespace

int CountUtf8Units(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int count = 0;
  WCHAR unit;
  for (int length; (length = ReadGroup(p, &unit)) > 0; p += length)
    ++count;
  return count;
}

void DecodeUtf8(const char* text, int count, WCHAR* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (int k = 0; k < count; ++k) {
    const int length = ReadGroup(p, &out[k]);
    if (length == 0)
      return;  // Only when count was more than the text holds.
    p += length;
  }
}

LPWSTR Utf8ToWide(const char* text) {
  const int count = CountUtf8Units(text);
  // Two bytes a unit and two for the terminator: three units take 8 bytes.
  auto* buffer = static_cast<LPWSTR>(LocalAlloc(LMEM_ZEROINIT, 2 * static_cast<SIZE_T>(count) + 2));
  if (buffer == nullptr)
    return nullptr;
  DecodeUtf8(text, count, buffer);
  buffer[count] = 0;
  return buffer;
}
