// The speed figure and its four-character text.
#include "app/scan/speed_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvandel {
namespace {

// Two tables check how a speed is worked out and written. The first sends floats through FloatText
// for the whole text and through SpeedText for the same text cut to four characters. The second
// starts a step earlier, from characters and milliseconds, and passes SpeedFigure's result on to
// SpeedText.
struct FloatCase {
  float value;
  const char* text;   // the whole shortest form
  const char* speed;  // cut to four characters
};

class FloatTextTable : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatTextTable, WritesShortestFormAndCutsIt) {
  EXPECT_EQ(FloatText(GetParam().value), GetParam().text);
  EXPECT_EQ(SpeedText(GetParam().value), GetParam().speed);
}

// Zero and magnitudes from 0.001 to just below 1e7 are written as plain decimals, other finite
// values with an exponent. The cut does not round and may lose the exponent: 1e7 gives "1.0E7",
// then "1.0E". 3e-45f is stored as twice the smallest subnormal, hence 2.8E-45.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatTextTable,
    ::testing::Values(
        FloatCase{12.0f, "12.0", "12.0"}, FloatCase{3000.0f / 7.0f, "428.57144", "428."},
        FloatCase{10000.0f, "10000.0", "1000"}, FloatCase{0.5f, "0.5", "0.5"},
        FloatCase{0.0f, "0.0", "0.0"}, FloatCase{-0.0f, "-0.0", "-0.0"},
        FloatCase{1.0f, "1.0", "1.0"}, FloatCase{0.1f, "0.1", "0.1"},
        FloatCase{0.001f, "0.001", "0.00"}, FloatCase{1.5e-4f, "1.5E-4", "1.5E"},
        FloatCase{9.9999994e-4f, "9.999999E-4", "9.99"}, FloatCase{9999999.0f, "9999999.0", "9999"},
        FloatCase{1e7f, "1.0E7", "1.0E"}, FloatCase{1.2345678e10f, "1.2345678E10", "1.23"},
        FloatCase{3.4028235e38f, "3.4028235E38", "3.40"}, FloatCase{1.4e-45f, "1.4E-45", "1.4E"},
        FloatCase{3e-45f, "2.8E-45", "2.8E"}, FloatCase{3e-4f, "3.0E-4", "3.0E"},
        FloatCase{0.3f, "0.3", "0.3"}, FloatCase{123.456f, "123.456", "123."},
        FloatCase{100.0f, "100.0", "100."}, FloatCase{-2.5f, "-2.5", "-2.5"},
        FloatCase{std::numeric_limits<float>::infinity(), "Infinity", "Infi"},
        FloatCase{-std::numeric_limits<float>::infinity(), "-Infinity", "-Inf"},
        FloatCase{std::numeric_limits<float>::quiet_NaN(), "NaN", "NaN"}));

struct SpeedCase {
  int64_t characters;
  int64_t milliseconds;
  const char* speed;
};

class SpeedTable : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedTable, DividesInSinglePrecision) {
  EXPECT_EQ(SpeedText(SpeedFigure(GetParam().characters, GetParam().milliseconds)),
            GetParam().speed);
}

// Characters per millisecond equal thousands per second, so 3000 over 250 gives 12.0. A zero time
// yields infinity, or NaN when there are no characters either.
INSTANTIATE_TEST_SUITE_P(Listings, SpeedTable,
                         ::testing::Values(SpeedCase{3000, 250, "12.0"}, SpeedCase{3000, 7, "428."},
                                           SpeedCase{30000, 3, "1000"}, SpeedCase{3000, 0, "Infi"},
                                           SpeedCase{0, 0, "NaN"}, SpeedCase{0, 12, "0.0"},
                                           SpeedCase{1, 2, "0.5"}));

}  // namespace
}  // namespace orvandel
