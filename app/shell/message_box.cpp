#include "app/shell/message_box.h"

#include <QCloseEvent>

#include "app/shell/latin1.h"

namespace orvandel {

MessageBox::MessageBox(QWidget* owner, const std::string& text)
    : QDialog(owner), text_(this), ok_("OK", this) {
  if (owner != nullptr)
    setFont(owner->font());  // a window of its own inherits no font
  setWindowTitle("Message");
  setModal(true);
  setGeometry(200, 200, 250, 75);
  setFixedSize(250, 75);
  text_.setTextFormat(Qt::PlainText);
  text_.setText(ToDisplay(text));
  text_.setGeometry(8, 4, 242, 55);
  text_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ok_.setGeometry(96, 45, 67, 24);
  ok_.setDefault(true);
  connect(&ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void MessageBox::closeEvent(QCloseEvent* event) {
  event->ignore();
}

}  // namespace orvandel
