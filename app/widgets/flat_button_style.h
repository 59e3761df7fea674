// The look of the program's buttons: a flat face in the button's own background colour with a
// thin darker edge, instead of the toolkit style's gradient, its lighter default button and its
// coloured focus frame, so the message box's "OK" looks like every other button. A button
// reached with the keyboard shows a dotted line in its text colour.
#pragma once

#include <QProxyStyle>

namespace orvandel {

class FlatButtonStyle : public QProxyStyle {
 public:
  // The one instance, built on first use over the application's style.
  // REQUIRES: a QApplication exists; called on its thread.
  static FlatButtonStyle& Instance();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

 private:
  FlatButtonStyle();
};

}  // namespace orvandel
