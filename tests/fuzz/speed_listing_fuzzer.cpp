// libFuzzer target: the speed listing of a probe. Lines of a LIST reply as a server may send
// them, read as the probe reads them (up to 100 lines, or to the line that ends the part
// counted), the characters counted, and the figure's text for any counts and intervals, also
// for any bit pattern of a float: the text reads back as the value, the speed cell holds at
// most four characters.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/scan/probe.h"
#include "app/scan/reply_tokens.h"
#include "app/scan/speed_text.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using orvandel::fuzz::Check;

void CheckText(float value) {
  const std::string text = orvandel::FloatText(value);
  if (std::isnan(value)) {
    Check(text == "NaN", "NaN is not \"NaN\"");
  } else if (std::isinf(value)) {
    Check(text == (value > 0 ? "Infinity" : "-Infinity"), "an infinity's text");
  } else {
    Check(text.find('.') != std::string::npos, "no point in the text");
    char* end = nullptr;
    const float back = std::strtof(text.c_str(), &end);
    Check(end == text.c_str() + text.size(), "the text does not read whole");
    Check(back == value && std::signbit(back) == std::signbit(value),
          "the text does not read back as the value");
  }
  const std::string speed = orvandel::SpeedText(value);
  Check(speed.size() <= 4, "a speed text longer than four characters");
  Check(text.compare(0, speed.size(), speed) == 0, "the speed text is not the text's start");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvandel::fuzz::FuzzInput input(data, size);
  const int64_t interval = input.Take<int64_t>();
  const int64_t more_characters = input.Take<int64_t>();
  const uint32_t bits = input.Take<uint32_t>();
  float any;
  std::memcpy(&any, &bits, sizeof any);
  CheckText(any);

  int64_t characters = 0;
  const auto lines = orvandel::fuzz::InputLines(input.Rest());
  int index = 0;
  for (; index < orvandel::kListingLines && index < static_cast<int>(lines.size()); ++index) {
    characters += static_cast<int64_t>(lines[index].size());
    if (orvandel::EndsListing(lines[index], index))
      break;
  }
  const float figure = orvandel::SpeedFigure(characters, interval);
  CheckText(figure);
  CheckText(orvandel::SpeedFigure(more_characters, interval));
  return 0;
}
