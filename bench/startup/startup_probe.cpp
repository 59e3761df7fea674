// One start of a window, for the start-up benchmark: "orvandel" builds the real main window in
// the current folder, "bare" a plain Qt window of the same size,
// "label" the same with one line of text (so the font database is loaded, as any window with
// text needs). On the window's first paint
// it writes one byte to the file descriptor named by its second argument, then idles until
// killed.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStyleFactory>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/shell/main_window.h"
#include "tests/support/recording_interaction.h"

namespace {

class FirstPaintReporter : public QObject {
 public:
  explicit FirstPaintReporter(int fd) : fd_(fd) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && fd_ >= 0) {
      const char byte = 'p';
      [[maybe_unused]] ssize_t written = ::write(fd_, &byte, 1);
      ::close(fd_);
      fd_ = -1;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  int fd_;  // where the first paint is told; -1 once told
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3)
    return 2;
  const bool real = std::strcmp(argv[1], "orvandel") == 0;
  FirstPaintReporter reporter(std::atoi(argv[2]));
  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  orvandel::testing::RecordingInteraction ui;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<QLabel> label;  // goes before its window
  if (real) {
    orvandel::MainWindowOptions options;
    options.interaction = &ui;
    window.reset(orvandel::MainWindow::CreateAndShow({}, options).release());
  } else {
    window = std::make_unique<QWidget>();
    window->setFixedSize(620, 435);
    window->setWindowTitle("bare");
    if (std::strcmp(argv[1], "label") == 0) {
      label = std::make_unique<QLabel>("Orvandel 4.01", window.get());
      label->move(10, 10);
    }
    window->show();
  }
  window->installEventFilter(&reporter);
  return application.exec();
}
