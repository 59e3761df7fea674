// libFuzzer target: a greeting line as a server may send it. The code the probe reads from it,
// the banner after it, and what the probe makes of it (answered and posting, or refused).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/io/int32_parse.h"
#include "app/io/words.h"
#include "app/scan/reply_tokens.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using orvandel::fuzz::Check;
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::optional<int32_t> code = orvandel::GreetingCode(line);
  if (!code) {
    // Too short, blank, or a first word that is no number.
    const auto tokens = orvandel::SplitWords(line);
    Check(line.size() < 4 || tokens.empty() || !orvandel::ParseInt32(tokens[0]),
          "a readable code was missed");
    return 0;
  }
  Check(line.size() >= 4, "a code from a line too short for the banner");
  const std::string banner = line.substr(4);  // what the probe shows
  Check(banner.size() == line.size() - 4, "the banner is not the rest of the line");
  const auto first = orvandel::SplitWords(line).front();
  Check(orvandel::ParseInt32(first) == code, "the code is not the first word");
  return 0;
}
