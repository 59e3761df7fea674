// The Help Topics page: its title and the fixed help text in a read-only area.
//
// The page builds its controls and its own look; the window gives it its place among the pages
// (setParent).
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

#include <string>

namespace orvandel {

class HelpPage : public QWidget {
 public:
  // The text names `home_page` as where the latest version is.
  // REQUIRES: a QApplication exists; called on its thread.
  explicit HelpPage(const std::string& home_page);
  HelpPage(const HelpPage&) = delete;
  HelpPage& operator=(const HelpPage&) = delete;

  QLabel titleLabel;            // "Help Topics"
  QPlainTextEdit helpTextArea;  // selectable, not editable, both scroll bars always shown
};

}  // namespace orvandel
