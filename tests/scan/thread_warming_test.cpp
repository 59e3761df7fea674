// The Search Servers page has the thread pool make a scan's threads ahead of "Start": after the
// window's first paint, to the connections field's value, and again as the user edits the field.
// The threads it makes wait under another name than the program's, so no test counts them as
// workers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <chrono>
#include <string>
#include <thread>

#include "app/base/thread_pool.h"
#include "app/shell/main_window.h"
#include "tests/support/gui_test.h"
#include "tests/support/program_threads.h"

namespace orvandel::testing {
namespace {

// Types `text` into `field` over what is selected, as the user does.
void Type(QLineEdit& field, const std::string& text) {
  for (const char c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(&field, &press);
  }
}

TEST(ThreadWarming, TheFirstPaintAndEachEditOfConnectionsHaveThePoolMakeThatMany) {
  WindowFixture f;
  MainWindow& window = f.Open();
  const int program = ProgramThreadCount();
  ThreadPool& pool = ThreadPool::Shared();
  QLineEdit& field = window.searchServersPage.connectionsField;
  ASSERT_EQ(field.text(), "15");
  ASSERT_TRUE(WaitUntil([&] { return pool.ParkedCount() >= 15; }));
  EXPECT_EQ(ProgramThreadCount(), program);

  struct Case {
    std::string typed;  // the field's new value
    int threads;        // what the pool then holds
  };
  for (const Case& c : {Case{"40", 40}, Case{"100000", SearchServersPage::kMostThreadsWarmed}}) {
    field.selectAll();
    Type(field, c.typed);
    ASSERT_EQ(field.text().toStdString(), c.typed);
    ASSERT_TRUE(WaitUntil([&] { return pool.ParkedCount() >= c.threads; })) << c.typed;
    // Made off the GUI thread, and no more than asked for.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pool.ThreadCount(), c.threads) << c.typed;
    EXPECT_EQ(ProgramThreadCount(), program) << c.typed;
  }
}

}  // namespace
}  // namespace orvandel::testing
