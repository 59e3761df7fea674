#include "app/shell/logo_canvas.h"

#include <QPainter>

namespace orvandel {

void LogoCanvas::setImage(QImage picture) {
  image_ = std::move(picture);
  update();
}

void LogoCanvas::paintEvent(QPaintEvent*) {
  if (image_.isNull())
    return;
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), image_);
}

}  // namespace orvandel
