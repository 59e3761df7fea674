// The modal message box: "Message", 250 x 75 at 200, 200 on the screen, the text and an "OK"
// button. Only "OK" closes it; its close control and Escape do nothing. A message too wide for
// one line is broken into lines (MessageLines) and the box grows downwards to show them all;
// one that fits keeps the box exactly as it is.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <string>

namespace orvandel {

class MessageBox : public QDialog {
 public:
  MessageBox(QWidget* owner, const std::string& text);

  // Nothing but "OK" closes the box.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel text_;     // the message
  QPushButton ok_;  // "OK"
};

}  // namespace orvandel
