// How wide a text of ISO 8859-1 bytes is drawn in one font, at most, measured quickly enough to
// measure every row of a list of millions as the rows arrive: a table of the 256 characters'
// advances, summed, instead of shaping each text.
//
// The sum does not fall short of the shaped text: each entry is the larger of the character's
// advance alone and its glyph's (a soft hyphen or a control character is drawn in one place and
// not in another), kerning and ligatures of the fonts the window uses only narrow a text, a tab
// counts as a tab stop's distance and a pixel (it may pass the next stop by under a pixel), and
// the farthest a glyph reaches past its advance is added once, for the last. A font whose kerning
// widens a pair (some do, by under a pixel) can make a text a pixel or so wider than the sum.
#pragma once

#include <QFont>

#include <array>
#include <cstdint>
#include <string_view>

namespace orvandel {

class TextWidths {
 public:
  // Widths in 1/64 pixel: each character's advance, the ellipsis's, and the farthest a glyph
  // reaches past its advance.
  TextWidths(const std::array<int32_t, 256>& advances, int32_t ellipsis, int32_t overhang);

  // The widths of `font`'s characters.
  static TextWidths Of(const QFont& font);

  // How wide `bytes` are drawn at most, in 1/64 pixel; `then_ellipsis`: followed by an ellipsis.
  int64_t Width(std::string_view bytes, bool then_ellipsis = false) const;
  // The same, when that may be more than `floor`; otherwise a width no more than `floor`, told
  // from the text's length without summing its bytes, as most rows of a long list are.
  int64_t WidthAbove(int64_t floor, std::string_view bytes, bool then_ellipsis = false) const;

  // A width in 1/64 pixel as whole pixels, rounded up; at most kMostPixels.
  static int Pixels(int64_t width);

  // The widest a text counts, far past any row a list shows, so sums of widths stay in range.
  static constexpr int kMostPixels = 1 << 24;

 private:
  std::array<int32_t, 256> advances_;  // by character code
  int32_t ellipsis_;                   // of U+2026
  int32_t overhang_;                   // the farthest a glyph reaches past its advance
  int32_t widest_advance_;             // the largest advance but a tab's
};

}  // namespace orvandel
