// The About page's picture canvas: draws its picture, when it has one, at its natural size from
// its top-left corner.
#pragma once

#include <QImage>
#include <QWidget>

namespace orvandel {

class LogoCanvas : public QWidget {
 public:
  explicit LogoCanvas(QWidget* parent = nullptr) : QWidget(parent) {}

  // Stores `picture` and asks for a repaint. A null picture draws nothing.
  void setImage(QImage picture);
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;  // the picture to draw; null at first
};

}  // namespace orvandel
