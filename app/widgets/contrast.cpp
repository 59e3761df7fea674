/*
 * Makes sRGB channels linear, weighs them into a luminance and compares two luminances as a ratio.
 */
#include "app/widgets/contrast.h"

#include <algorithm>
#include <cmath>

namespace orvandel {

namespace {

// One sRGB channel of 0..255, made linear.
double Linear(int channel) {
  const double c = channel / 255.0;
  // Dark channels take the straight piece: 10 gives 0.0392 and is divided, 11 gives 0.0431 and
  // takes the power.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

double ContrastRatio(const QColor& one, const QColor& other) {
  const double a = RelativeLuminance(one);
  const double b = RelativeLuminance(other);
  // The 0.05 keeps the divisor above zero: black on white gives 1.05 / 0.05 = 21.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

bool Readable(const QColor& text, const QColor& background) {
  return ContrastRatio(text, background) >= kReadableContrast;
}

}  // namespace orvandel
