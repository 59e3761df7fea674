// JSON values from the program's texts. Texts are bytes, each one character of ISO 8859-1, so a
// JSON string (UTF-8) holds each byte from 0x80 up as its two-byte UTF-8 form; quotes,
// backslashes and control characters are escaped.
#pragma once

#include <string>
#include <string_view>

namespace orvandel::cli {

// `latin1` as a JSON string literal, quotes included.
std::string JsonString(std::string_view latin1);

}  // namespace orvandel::cli
