#include "app/scan/speed_text.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace orvandel {

namespace {

// The significant digits and decimal exponent of a scientific text "d.ddde±XX" as written by
// std::to_chars; trailing zero digits are dropped (at least one digit stays).
void ParseScientific(std::string_view text, std::string* digits, int* exponent) {
  const size_t e = text.find('e');
  digits->clear();
  for (char c : text.substr(0, e)) {
    if (c != '.')
      digits->push_back(c);
  }
  while (digits->size() > 1 && digits->back() == '0')
    digits->pop_back();
  const std::string_view exponent_text = text.substr(e + 1);
  const bool negative = exponent_text.front() == '-';
  const std::string_view exponent_digits = exponent_text.substr(1);  // after the sign
  int value = 0;
  std::from_chars(exponent_digits.data(), exponent_digits.data() + exponent_digits.size(), value);
  *exponent = negative ? -value : value;
}

std::string_view Scientific(float value, char* buffer, size_t size, int precision) {
  const auto result =
      precision < 0
          ? std::to_chars(buffer, buffer + size, value, std::chars_format::scientific)
          : std::to_chars(buffer, buffer + size, value, std::chars_format::scientific, precision);
  return std::string_view(buffer, static_cast<size_t>(result.ptr - buffer));
}

// The digits of a finite, non-zero `magnitude`: the fewest that read back as it; when one digit
// would do, the closest of the decimals of one or two digits that read back as it (so the
// smallest subnormal is 1.4E-45, not 1.0E-45). magnitude = d.ddd x 10^exponent.
void ShortestDigits(float magnitude, std::string* digits, int* exponent) {
  char buffer[64];
  ParseScientific(Scientific(magnitude, buffer, sizeof buffer, -1), digits, exponent);
  if (digits->size() != 1)
    return;
  const std::string_view two = Scientific(magnitude, buffer, sizeof buffer, 1);
  float back = 0;
  std::from_chars(two.data(), two.data() + two.size(), back, std::chars_format::scientific);
  if (back == magnitude)
    ParseScientific(two, digits, exponent);
}

std::string PlainText(const std::string& digits, int exponent) {
  if (exponent < 0)
    return "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  const size_t integer_digits = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= integer_digits) {
    return digits + std::string(integer_digits - digits.size(), '0') + ".0";
  }
  return digits.substr(0, integer_digits) + "." + digits.substr(integer_digits);
}

std::string ScientificText(const std::string& digits, int exponent) {
  const std::string fraction = digits.size() > 1 ? digits.substr(1) : "0";
  return digits.substr(0, 1) + "." + fraction + "E" + std::to_string(exponent);
}

}  // namespace

float SpeedFigure(int64_t characters, int64_t milliseconds) {
  return static_cast<float>(characters) / static_cast<float>(milliseconds);
}

std::string FloatText(float value) {
  if (std::isnan(value))
    return "NaN";
  const std::string sign = std::signbit(value) ? "-" : "";
  const float magnitude = std::fabs(value);
  if (std::isinf(magnitude))
    return sign + "Infinity";
  if (magnitude == 0.0f)
    return sign + "0.0";
  std::string digits;
  int exponent = 0;
  ShortestDigits(magnitude, &digits, &exponent);
  const bool plain = magnitude >= 1e-3f && magnitude < 1e7f;
  return sign + (plain ? PlainText(digits, exponent) : ScientificText(digits, exponent));
}

std::string SpeedText(float value) {
  std::string text = FloatText(value);
  if (text.size() > 3)
    text.resize(4);
  return text;
}

}  // namespace orvandel
