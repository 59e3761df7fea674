// A scroll bar that repaints after a change of its range or steps only when the change moves a
// part of it. A list that grows by a few rows below a slider already at its shortest looks the
// same, and a list box that grows all through a scan would otherwise repaint both its bars at
// every flush. A change of its value, and anything else a QScrollBar repaints for, repaints as
// ever. GUI thread only.
#pragma once

#include <QRect>
#include <QScrollBar>
#include <QStyle>

#include <array>
#include <optional>

namespace orvandel {

class QuietScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  explicit QuietScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
  QuietScrollBar(const QuietScrollBar&) = delete;
  QuietScrollBar& operator=(const QuietScrollBar&) = delete;

 protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What the style draws the bar from: its rect and state, where each part lies, and whether
  // the slider stands at an end or has nowhere to go.
  struct Look {
    QRect rect;
    QStyle::State state;
    QStyle::SubControls active;
    std::array<QRect, 8> parts;
    bool at_minimum = false;
    bool at_maximum = false;
    bool no_range = false;
    bool operator==(const Look&) const = default;
  };

  Look CurrentLook() const;

  std::optional<Look> painted_;  // how the bar looked when it last painted; none before that
};

}  // namespace orvandel
