#include "app/widgets/message_box.h"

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
// Answers stand side by side this far apart, centred in the box, on "OK"'s line.
constexpr int kAnswerGap = 8;
// A message of several lines: the text's place grows by their height, with room above and below
// them, and "OK" and the box's bottom move down with it.
constexpr int kTextPadding = 32;

// Where the answer at `place` of `count` stands, for a box of one line.
QRect AnswerPlace(int place, int count) {
  if (count == 1)
    return kOkPlace;
  const int row = count * kOkPlace.width() + (count - 1) * kAnswerGap;
  const int x = (kWidth - row) / 2 + place * (kOkPlace.width() + kAnswerGap);
  return QRect(x, kOkPlace.y(), kOkPlace.width(), kOkPlace.height());
}

}  // namespace

MessageBox::MessageBox(QWidget* owner, const std::string& text) : MessageBox(owner, text, {"OK"}) {}

MessageBox::MessageBox(QWidget* owner, const std::string& text,
                       const std::vector<std::string>& answers)
    : QDialog(owner), text_(this) {
  if (owner != nullptr)
    setFont(owner->font());  // a window of its own inherits no font
  setWindowTitle("Message");
  setModal(true);
  StyleDialog(*this);
  const QFontMetrics metrics(font());
  const QStringList lines = MessageLines(ToDisplay(text), metrics, kTextPlace.width());
  const int text_height = std::max(
      kTextPlace.height(), static_cast<int>(lines.size()) * metrics.lineSpacing() + kTextPadding);
  const int grown = text_height - kTextPlace.height();
  setGeometry(200, 200, kWidth, kHeight + grown);
  setFixedSize(kWidth, kHeight + grown);
  PlaceLabel(text_, *this, lines.join(QLatin1Char('\n')),
             QRect(kTextPlace.x(), kTextPlace.y(), kTextPlace.width(), text_height));
  text_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  const int count = static_cast<int>(answers.size());
  for (int place = 0; place < count; ++place) {
    auto button = std::make_unique<QPushButton>();
    // Each answer is a button like every other of the program's.
    PlaceButton(*button, *this, ToDisplay(answers[static_cast<size_t>(place)]),
                AnswerPlace(place, count).translated(0, grown));
    connect(button.get(), &QPushButton::clicked, this, [this, place] {
      answer_ = place;
      accept();
    });
    buttons_.push_back(std::move(button));
  }
  if (!buttons_.empty())
    buttons_.front()->setDefault(true);
}

}  // namespace orvandel
