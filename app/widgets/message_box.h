// The modal message box: "Message", 250 x 75 at 200, 200 on the screen, the text and an "OK"
// button. "OK", Escape and its close control close it. A message too wide for one line is broken
// into lines (MessageLines) and the box grows downwards to show them all; one that fits keeps
// the box exactly as it is.
//
// In the same style the box also asks a question: a button per answer side by side in place of
// "OK", the first the default; Escape and the close control answer none of them.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

namespace orvandel {

class MessageBox : public QDialog {
 public:
  // The box that tells `text`, with "OK".
  MessageBox(QWidget* owner, const std::string& text);
  // The box that asks `text`, with a button for each of `answers`, left to right.
  // REQUIRES: `answers` holds one to three texts.
  MessageBox(QWidget* owner, const std::string& text, const std::vector<std::string>& answers);
  MessageBox(const MessageBox&) = delete;
  MessageBox& operator=(const MessageBox&) = delete;

  // The place in `answers` of the button that closed the box ("OK" is 0); -1 while it is open
  // and when Escape or the close control closed it.
  int Answer() const { return answer_; }

 private:
  QLabel text_;                                        // the message
  std::vector<std::unique_ptr<QPushButton>> buttons_;  // "OK", or one per answer
  int answer_ = -1;                                    // see Answer()
};

}  // namespace orvandel
