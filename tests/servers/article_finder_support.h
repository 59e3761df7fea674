// Driving the modal Find Servers in Articles dialog of the real window from inside its event
// loop, for the tests against the fake server and against INN.
#pragma once

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/servers/ui/article_finder_dialog.h"
#include "tests/support/gui_test.h"

namespace orvandel::test_support {

// Chooses Project > Find Servers in Articles... in `window` and runs `inside` in the open
// dialog, which is closed afterwards when `inside` left it open.
inline void InArticleFinderDialog(MainWindow& window,
                                  const std::function<void(ArticleFinderDialog&)>& inside) {
  QAction* item = nullptr;
  for (QAction* action : window.projectMenu.actions()) {
    if (QString(action->text()).remove('&') == "Find Servers in Articles...")  // as shown
      item = action;
  }
  ASSERT_NE(item, nullptr) << "no menu item Find Servers in Articles...";
  bool ran = false;
  QTimer::singleShot(0, &window, [&] {
    auto* dialog = dynamic_cast<ArticleFinderDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      ADD_FAILURE() << "no Find Servers in Articles dialog";
      return;
    }
    ran = true;
    inside(*dialog);
    if (dialog->isVisible())
      dialog->reject();
  });
  item->trigger();
  EXPECT_TRUE(ran);
}

// Whether the dialog's run is under way (or none has ended yet), as its status says.
inline bool ArticleFinderRunning(ArticleFinderDialog& dialog) {
  const std::string status = dialog.statusLabel.Text();
  return status.empty() || status == "Connecting.." || status.rfind("Reading ", 0) == 0;
}

// Types `root` as the root server, presses "Find" and waits for the run's end in the status.
inline void FindInArticlesAndWait(ArticleFinderDialog& dialog, const std::string& root,
                                  int timeout_ms = 5000) {
  dialog.rootField.setText(QString::fromStdString(root));
  dialog.findButton.click();
  EXPECT_TRUE(WaitUntil([&] { return !ArticleFinderRunning(dialog); }, timeout_ms))
      << dialog.statusLabel.Text();
}

}  // namespace orvandel::test_support
