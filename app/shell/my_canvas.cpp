#include "app/shell/my_canvas.h"

#include <QPainter>

namespace orvandel {

void MyCanvas::setImage(QImage picture) {
  image_ = std::move(picture);
  update();
}

void MyCanvas::paintEvent(QPaintEvent*) {
  if (image_.isNull())
    return;
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), image_);
}

}  // namespace orvandel
