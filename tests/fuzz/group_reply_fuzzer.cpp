// libFuzzer target: a GROUP reply line as a server may send it. Its words, the 32-bit numbers
// in them (against a plain reference reading) and the article estimate of the probe.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/io/int32_parse.h"
#include "app/io/words.h"
#include "app/scan/reply_tokens.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using orvandel::fuzz::Check;

// An optional minus sign and 1 to 18 digits read by arithmetic, then kept when within 32 bits.
std::optional<int32_t> ReferenceInt32(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative)
    text.remove_prefix(1);
  if (text.empty())
    return std::nullopt;
  while (text.size() > 1 && text.front() == '0')
    text.remove_prefix(1);  // leading zeros do not change the value
  if (text.size() > 11)
    return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative)
    value = -value;
  if (value < INT32_MIN || value > INT32_MAX)
    return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const auto tokens = orvandel::SplitWords(line);
  orvandel::fuzz::CheckBlankSplit(line, tokens);
  for (std::string_view token : tokens)
    Check(orvandel::ParseInt32(token) == ReferenceInt32(token), "ParseInt32 disagrees");
  Check(orvandel::ParseInt32(line) == ReferenceInt32(line), "ParseInt32 disagrees on the line");

  const orvandel::GroupEstimate estimate = orvandel::ReadGroupReply(line);
  const bool is_211 = !tokens.empty() && tokens[0] == "211";
  Check(is_211 || (!estimate.counted && !estimate.cell), "an estimate without a 211 reply");
  auto number = [&tokens](size_t index) {
    return index < tokens.size() ? ReferenceInt32(tokens[index]) : std::optional<int32_t>(0);
  };
  if (is_211) {
    Check(estimate.counted == (number(1).has_value() && *number(1) > 0), "counted is wrong");
    const bool readable = number(1) && number(2) && number(3);
    Check(estimate.cell.has_value() == readable, "a cell without readable numbers");
    if (readable) {
      const int64_t span = int64_t{*number(3)} - int64_t{*number(2)};
      const auto wrapped = static_cast<int32_t>(static_cast<uint32_t>(span & 0xffffffff));
      Check(*estimate.cell == std::to_string(*number(1)) + " to " + std::to_string(wrapped),
            "the cell is not count to last-first");
    }
  }
  return 0;
}
