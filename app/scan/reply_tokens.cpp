#include "app/scan/reply_tokens.h"

#include <vector>

#include "app/io/int32_parse.h"
#include "app/io/words.h"

namespace orvandel {

std::optional<int32_t> GreetingCode(std::string_view line) {
  if (line.size() < 4)
    return std::nullopt;
  const auto tokens = SplitWords(line);
  if (tokens.empty())
    return std::nullopt;
  return ParseInt32(tokens[0]);
}

namespace {

// Token `index` of `tokens` as a number; a missing token is 0, a malformed one nothing.
std::optional<int32_t> NumberAt(const std::vector<std::string_view>& tokens, size_t index) {
  if (index >= tokens.size())
    return 0;
  return ParseInt32(tokens[index]);
}

}  // namespace

GroupEstimate ReadGroupReply(std::string_view line) {
  GroupEstimate estimate;
  const auto tokens = SplitWords(line);
  if (tokens.empty() || tokens[0] != "211")
    return estimate;
  const auto count = NumberAt(tokens, 1);
  if (!count)
    return estimate;
  estimate.counted = *count > 0;
  const auto first = NumberAt(tokens, 2);
  const auto last = NumberAt(tokens, 3);
  if (!first || !last)
    return estimate;
  // Wrapping 32-bit subtraction, done in unsigned arithmetic to stay defined.
  const auto span =
      static_cast<int32_t>(static_cast<uint32_t>(*last) - static_cast<uint32_t>(*first));
  estimate.cell = std::to_string(*count) + " to " + std::to_string(span);
  estimate.count = *count;
  estimate.first = *first;
  estimate.last = *last;
  return estimate;
}

bool EndsListing(std::string_view line, int index) {
  if (index == 0) {
    const auto tokens = SplitWords(line);
    return tokens.empty() || tokens[0] != "215";
  }
  return line == ".";
}

}  // namespace orvandel
