/*
 * Builds a quoted JSON string in one pass, escaping quotes, backslashes and control bytes and
 * turning Latin-1 bytes from 0x80 up into two-byte UTF-8.
 */
#include "app/cli/json_text.h"

namespace orvandel::cli {

std::string JsonString(std::string_view latin1) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(latin1.size() + 2);
  out += '"';
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xf];
        } else if (byte >= 0x80) {
          // 0xe9 splits into its top two bits and low six, giving 0xc3 0xa9.
          out += static_cast<char>(0xc0 | (byte >> 6));
          out += static_cast<char>(0x80 | (byte & 0x3f));
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace orvandel::cli
