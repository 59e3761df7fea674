#include "app/widgets/flat_button_style.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QStyleFactory>
#include <QStyleOption>

namespace orvandel {

namespace {

// The face and edge of a button: its background colour, a shade darker while pressed. Keyboard
// focus (after Tab) shows as a dotted line in the text colour just inside the edge.
void DrawFlatButton(const QStyleOption& option, QPainter& painter) {
  const QColor colour = option.palette.color(QPalette::Button);
  const bool pressed = option.state & (QStyle::State_Sunken | QStyle::State_On);
  painter.save();
  painter.fillRect(option.rect, pressed ? colour.darker(115) : colour);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colour.darker(160), 1));
  painter.drawRect(option.rect.adjusted(0, 0, -1, -1));
  if ((option.state & QStyle::State_HasFocus) &&
      (option.state & QStyle::State_KeyboardFocusChange)) {
    painter.setPen(QPen(option.palette.color(QPalette::ButtonText), 1, Qt::DotLine));
    painter.drawRect(option.rect.adjusted(3, 3, -4, -4));
  }
  painter.restore();
}

}  // namespace

FlatButtonStyle& FlatButtonStyle::Instance() {
  // Lives until the process ends: every button refers to it.
  static FlatButtonStyle style;
  return style;
}

FlatButtonStyle::FlatButtonStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void FlatButtonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
  if (element == PE_PanelButtonCommand && option != nullptr && painter != nullptr) {
    DrawFlatButton(*option, *painter);
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

}  // namespace orvandel
