#include "app/shell/entry.h"

#include <QApplication>
#include <QStyleFactory>

#include <string>
#include <vector>

#include "app/shell/main_window.h"

int orvandel_main(int argc, const char16_t* const* argv) {
  std::vector<std::u16string> args;
  for (int i = 0; i < argc && argv != nullptr; ++i) {
    if (argv[i] != nullptr)
      args.emplace_back(argv[i]);
  }
  // Qt keeps references to these for the application's life.
  static int qt_argc = 1;
  static char program_name[] = "orvandel";
  static char* qt_argv[] = {program_name, nullptr};
  QApplication application(qt_argc, qt_argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  auto window = orvandel::MainWindow::CreateAndShow(args);
  return application.exec();
}
