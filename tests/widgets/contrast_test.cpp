// The contrast ratio of two colours, as the Web Content Accessibility Guidelines define it.
#include <gtest/gtest.h>

#include <QColor>

#include "app/widgets/contrast.h"

namespace orvandel {
namespace {

TEST(Contrast, RatiosOfKnownPairs) {
  struct Case {
    QColor one, other;
    double ratio;
  };
  const Case cases[] = {
      {Qt::black, Qt::white, 21.0},
      {Qt::white, Qt::black, 21.0},  // either order
      {QColor(53, 53, 53), QColor(53, 53, 53), 1.0},
      {Qt::black, QColor(53, 53, 53), 1.71},      // black captions on a dark page
      {Qt::black, QColor(239, 239, 239), 18.26},  // on the toolkit's light one
      {QColor(64, 64, 168), Qt::black, 2.52},     // the layout's credits line
      {QColor(112, 112, 216), Qt::black, 5.00},   // the one shown
      {Qt::white, QColor(48, 140, 198), 3.69},    // Fusion's selection
      {QColor(118, 118, 118), Qt::white, 4.54},   // the lightest grey that reads on white
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.one.name().toStdString() + " " + c.other.name().toStdString());
    EXPECT_NEAR(ContrastRatio(c.one, c.other), c.ratio, 0.01);
    EXPECT_EQ(Readable(c.one, c.other), c.ratio >= 4.5);
  }
  EXPECT_DOUBLE_EQ(RelativeLuminance(Qt::black), 0.0);
  EXPECT_DOUBLE_EQ(RelativeLuminance(Qt::white), 1.0);
}

}  // namespace
}  // namespace orvandel
