#include "app/widgets/message_box.h"

#include <QCloseEvent>
#include <QFontMetrics>

#include <algorithm>

#include "app/widgets/latin1.h"
#include "app/widgets/message_lines.h"
#include "app/widgets/widget_style.h"

namespace orvandel {

namespace {

// The box's fixed layout, for a message of one line.
constexpr int kWidth = 250;
constexpr int kHeight = 75;
constexpr QRect kTextPlace{8, 4, 242, 55};
constexpr QRect kOkPlace{96, 45, 67, 24};
// A message of several lines: the text's place grows by their height, with room above and below
// them, and "OK" and the box's bottom move down with it.
constexpr int kTextPadding = 32;

}  // namespace

MessageBox::MessageBox(QWidget* owner, const std::string& text)
    : QDialog(owner), text_(this), ok_(this) {
  if (owner != nullptr)
    setFont(owner->font());  // a window of its own inherits no font
  setWindowTitle("Message");
  setModal(true);
  const QFontMetrics metrics(font());
  const QStringList lines = MessageLines(ToDisplay(text), metrics, kTextPlace.width());
  const int text_height = std::max(
      kTextPlace.height(), static_cast<int>(lines.size()) * metrics.lineSpacing() + kTextPadding);
  const int grown = text_height - kTextPlace.height();
  setGeometry(200, 200, kWidth, kHeight + grown);
  setFixedSize(kWidth, kHeight + grown);
  text_.setTextFormat(Qt::PlainText);
  text_.setText(lines.join(QLatin1Char('\n')));
  text_.setGeometry(kTextPlace.x(), kTextPlace.y(), kTextPlace.width(), text_height);
  text_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // "OK" is a button like every other of the program's.
  PlaceButton(ok_, *this, "OK", kOkPlace.translated(0, grown));
  ok_.setDefault(true);
  connect(&ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void MessageBox::closeEvent(QCloseEvent* event) {
  event->ignore();
}

}  // namespace orvandel
