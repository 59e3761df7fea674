/*
 * Suppresses scroll bar repaints that would draw the same picture. Each paint records the look it
 * draws, and later range or step changes are compared with that record.
 */
#include "app/widgets/quiet_scroll_bar.h"

#include <QStyleOptionSlider>

namespace orvandel {

QuietScrollBar::QuietScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

QuietScrollBar::Look QuietScrollBar::CurrentLook() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  Look look;
  look.rect = option.rect;
  look.state = option.state;
  look.active = option.activeSubControls;
  constexpr std::array<QStyle::SubControl, 8> kParts = {
      QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddPage,
      QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarFirst,   QStyle::SC_ScrollBarLast,
      QStyle::SC_ScrollBarSlider,  QStyle::SC_ScrollBarGroove};
  for (size_t i = 0; i < kParts.size(); ++i)
    look.parts[i] = style()->subControlRect(QStyle::CC_ScrollBar, &option, kParts[i], this);
  look.at_minimum = option.sliderPosition == option.minimum;
  look.at_maximum = option.sliderPosition == option.maximum;
  look.no_range = option.minimum == option.maximum;
  return look;
}

void QuietScrollBar::sliderChange(SliderChange change) {
  // The new range is already set here, so CurrentLook() describes the bar as it would be drawn
  // now. At value 100, growing the range from 0..100 to 0..101 clears at_maximum and so repaints,
  // even if no part moves. Before the first paint there is nothing to compare with.
  if (change != SliderValueChange && painted_ && *painted_ == CurrentLook())
    return;
  QScrollBar::sliderChange(change);
}

void QuietScrollBar::paintEvent(QPaintEvent* event) {
  painted_ = CurrentLook();
  QScrollBar::paintEvent(event);
}

}  // namespace orvandel
