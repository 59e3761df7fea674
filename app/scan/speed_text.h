// The speed figure of a probe and the four-character text it is shown as.
#pragma once

#include <cstdint>
#include <string>

namespace orvandel {

// Characters per millisecond, in single precision: both operands are converted to float first,
// so an interval of 0 gives an infinite value (or NaN when no character was read).
float SpeedFigure(int64_t characters, int64_t milliseconds);

// The shortest decimal text that reads back as `value`, with at least one digit after the point:
// plain notation for magnitudes from 0.001 up to (not including) 10,000,000 ("12.0", "0.5",
// "428.57144"), otherwise one digit, a point, the other digits and "E" with the exponent
// ("1.5E-4", "1.0E7"); "Infinity", "-Infinity" and "NaN" for the special values.
std::string FloatText(float value);

// FloatText(value) cut to its first four characters when it is longer than three.
std::string SpeedText(float value);

}  // namespace orvandel
