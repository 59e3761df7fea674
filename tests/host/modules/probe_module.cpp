// A stand-in application module for the host's tests: prints the arguments it was given, one
// per line in brackets (UTF-8), then ends as ORVANDEL_PROBE_THROW (throws that text) or
// ORVANDEL_PROBE_STATUS (returns that hexadecimal status) say; else returns 0.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tests/host/modules/module_entry.h"

namespace {

std::string ToUtf8(const EntryText* text) {
  std::string out;
  for (size_t i = 0; text[i] != 0; ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

ORVANDEL_MODULE_ENTRY int orvandel_main(int argc, const EntryText* const* argv) {
  std::printf("probe: %d argument(s)%s\n", argc, argv == nullptr ? ", no array" : "");
  for (int i = 0; i < argc && argv != nullptr; ++i)
    std::printf("[%s]\n", ToUtf8(argv[i]).c_str());
  std::fflush(stdout);
  if (const char* text = std::getenv("ORVANDEL_PROBE_THROW"))
    throw std::runtime_error(text);
  if (const char* status = std::getenv("ORVANDEL_PROBE_STATUS")) {
    return static_cast<int>(std::strtoul(status, nullptr, 16));
  }
  return 0;
}
