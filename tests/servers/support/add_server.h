// Adding a server the way the user does: its text typed into the Find Servers page's field,
// then "Add" pressed.
#pragma once

#include <QString>

#include <string>

#include "app/shell/main_window.h"

namespace orvandel::test_support {

// `text` is taken a byte per character (Latin-1), so tests can type any byte.
inline void AddServer(MainWindow& w, const std::string& text) {
  w.findServersPage.serverField.setText(
      QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  w.findServersPage.addServerButton.click();
}

}  // namespace orvandel::test_support
