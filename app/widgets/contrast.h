// How well one colour reads on another: the contrast ratio of the Web Content Accessibility
// Guidelines (WCAG 2), from 1 (the same luminance) to 21 (black on white). Text reads well from
// 4.5:1 on. No widget: colours only.
#pragma once

#include <QColor>

namespace orvandel {

// The least contrast the window's texts keep with their backgrounds.
inline constexpr double kReadableContrast = 4.5;

// The relative luminance of an sRGB colour, 0 for black to 1 for white.
double RelativeLuminance(const QColor& colour);

// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter of the two; the order of the colours does not
// matter.
double ContrastRatio(const QColor& one, const QColor& other);

// Whether text of `text` colour reads on `background` (kReadableContrast or more).
bool Readable(const QColor& text, const QColor& background);

}  // namespace orvandel
