#include "app/widgets/text_widths.h"

#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>

namespace orvandel {

namespace {

// Pixels as 1/64 pixel, rounded up so that a sum of them is never short.
int32_t ToFixed(qreal pixels) {
  return static_cast<int32_t>(std::ceil(std::max(pixels, 0.0) * 64));
}

// The most `c` advances a text: alone, shaped, or as its glyph.
int32_t AdvanceOf(const QFontMetricsF& metrics, QChar c) {
  return ToFixed(std::max(metrics.horizontalAdvance(QString(c)), metrics.horizontalAdvance(c)));
}

int32_t OverhangOf(const QFontMetricsF& metrics, QChar c) {
  return ToFixed(-metrics.rightBearing(c));
}

}  // namespace

TextWidths::TextWidths(const std::array<int32_t, 256>& advances, int32_t ellipsis, int32_t overhang)
    : advances_(advances), ellipsis_(ellipsis), overhang_(overhang), widest_advance_(0) {
  for (int code = 0; code < 256; ++code) {
    if (code != '\t')
      widest_advance_ = std::max(widest_advance_, advances_[code]);
  }
}

TextWidths TextWidths::Of(const QFont& font) {
  const QFontMetricsF metrics(font);
  std::array<int32_t, 256> advances{};
  int32_t overhang = 0;
  for (int code = 0; code < 256; ++code) {
    const QChar c(static_cast<char16_t>(code));
    advances[code] = AdvanceOf(metrics, c);
    overhang = std::max(overhang, OverhangOf(metrics, c));
  }
  // Alone a tab reaches the first tab stop. Within a text it reaches the stop after the pen's
  // place rounded up to a pixel: up to a pixel more than a stop's distance.
  advances['\t'] += 64;
  const QChar ellipsis(char16_t{0x2026});
  return TextWidths(advances, AdvanceOf(metrics, ellipsis),
                    std::max(overhang, OverhangOf(metrics, ellipsis)));
}

int64_t TextWidths::Width(std::string_view bytes, bool then_ellipsis) const {
  int64_t width = 0;
  for (const char byte : bytes)
    width += advances_[static_cast<unsigned char>(byte)];
  if (then_ellipsis)
    width += ellipsis_;
  if (!bytes.empty() || then_ellipsis)
    width += overhang_;
  return width;
}

int64_t TextWidths::WidthAbove(int64_t floor, std::string_view bytes, bool then_ellipsis) const {
  const int64_t most = static_cast<int64_t>(bytes.size()) * widest_advance_ +
                       (then_ellipsis ? ellipsis_ : 0) + overhang_;
  // A tab may advance more than any character: only a text without one is bounded so.
  if (most <= floor && bytes.find('\t') == std::string_view::npos)
    return most;
  return Width(bytes, then_ellipsis);
}

int TextWidths::Pixels(int64_t width) {
  return static_cast<int>(std::clamp<int64_t>((width + 63) / 64, 0, kMostPixels));
}

}  // namespace orvandel
