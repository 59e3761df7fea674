// MultiByteToWideChar and WideCharToMultiByte. The system code page here is UTF-8, converted as
// the system converts UTF-8: an ill-formed sequence becomes U+FFFD (or fails the call when the
// caller asks for MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS), characters beyond the Basic
// Multilingual Plane become surrogate pairs, and a lone surrogate becomes U+FFFD.
#include <cstring>
#include <string>

#include "windows.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsUtf8CodePage(UINT code_page) {
  return code_page == CP_ACP || code_page == CP_OEMCP || code_page == CP_THREAD_ACP ||
         code_page == CP_UTF8;
}

void AppendCodePoint(uint32_t code_point, std::u16string* out) {
  if (code_point < 0x10000) {
    out->push_back(static_cast<char16_t>(code_point));
    return;
  }
  code_point -= 0x10000;
  out->push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
  out->push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
}

// Decodes bytes; each maximal ill-formed subpart gives one U+FFFD. Returns false if any did.
bool DecodeUtf8(const unsigned char* bytes, size_t count, std::u16string* out) {
  bool well_formed = true;
  size_t i = 0;
  while (i < count) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      out->push_back(lead);
      ++i;
      continue;
    }
    int needed;
    uint32_t code_point;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
      code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      code_point = lead & 0x0F;
      if (lead == 0xE0)
        low = 0xA0;  // no overlong forms
      if (lead == 0xED)
        high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      code_point = lead & 0x07;
      if (lead == 0xF0)
        low = 0x90;  // no overlong forms
      if (lead == 0xF4)
        high = 0x8F;  // nothing above U+10FFFF
    } else {
      out->push_back(kReplacement);
      well_formed = false;
      ++i;
      continue;
    }
    size_t next = i + 1;
    bool complete = true;
    for (int k = 0; k < needed; ++k, ++next) {
      if (next >= count || bytes[next] < low || bytes[next] > high) {
        complete = false;
        break;
      }
      code_point = (code_point << 6) | (bytes[next] & 0x3F);
      low = 0x80;
      high = 0xBF;
    }
    if (!complete) {
      out->push_back(kReplacement);
      well_formed = false;
    } else {
      AppendCodePoint(code_point, out);
    }
    i = next;
  }
  return well_formed;
}

void AppendUtf8(uint32_t code_point, std::string* out) {
  if (code_point < 0x80) {
    out->push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// Encodes units; each lone surrogate gives U+FFFD. Returns false if any did.
bool EncodeUtf8(const char16_t* units, size_t count, std::string* out) {
  bool well_formed = true;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00), out);
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(kReplacement, out);
      well_formed = false;
    } else {
      AppendUtf8(unit, out);
    }
  }
  return well_formed;
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Copies a converted text into the caller's buffer, or only measures it when the capacity is 0.
template <typename Text, typename Unit>
int Deliver(const Text& converted, Unit* buffer, int capacity) {
  const int size = static_cast<int>(converted.size());
  if (capacity == 0)
    return size;
  if (size > capacity)
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, converted.data(), converted.size() * sizeof(Unit));
  return size;
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH multi_byte, int multi_byte_count,
                               LPWSTR wide, int wide_count) {
  if (!IsUtf8CodePage(code_page))
    return Fail(ERROR_INVALID_PARAMETER);
  if ((flags & ~static_cast<DWORD>(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) != 0) {
    return Fail(ERROR_INVALID_FLAGS);
  }
  if (multi_byte == nullptr || multi_byte_count == 0 || multi_byte_count < -1 || wide_count < 0 ||
      (wide == nullptr && wide_count != 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // A count of -1 takes the text with its terminator.
  const size_t count =
      multi_byte_count == -1 ? std::strlen(multi_byte) + 1 : static_cast<size_t>(multi_byte_count);
  std::u16string converted;
  const bool well_formed =
      DecodeUtf8(reinterpret_cast<const unsigned char*>(multi_byte), count, &converted);
  if (!well_formed && (flags & MB_ERR_INVALID_CHARS) != 0) {
    return Fail(ERROR_NO_UNICODE_TRANSLATION);
  }
  return Deliver(converted, wide, wide_count);
}

int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH wide, int wide_count,
                               LPSTR multi_byte, int multi_byte_count, LPCCH default_char,
                               LPBOOL used_default_char) {
  if (!IsUtf8CodePage(code_page))
    return Fail(ERROR_INVALID_PARAMETER);
  if ((flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) != 0) {
    return Fail(ERROR_INVALID_FLAGS);
  }
  // UTF-8 represents every character: a default character has no meaning for it.
  if (default_char != nullptr || used_default_char != nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (wide == nullptr || wide_count == 0 || wide_count < -1 || multi_byte_count < 0 ||
      (multi_byte == nullptr && multi_byte_count != 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  size_t count = static_cast<size_t>(wide_count);
  if (wide_count == -1) {
    count = 0;
    while (wide[count] != 0)
      ++count;
    ++count;  // the terminator too
  }
  std::string converted;
  const bool well_formed = EncodeUtf8(wide, count, &converted);
  if (!well_formed && (flags & WC_ERR_INVALID_CHARS) != 0) {
    return Fail(ERROR_NO_UNICODE_TRANSLATION);
  }
  return Deliver(converted, multi_byte, multi_byte_count);
}
