// The start-up benchmark's reference: a Qt window of Orvandel's size and style with one label,
// the least a program with a window and text starts (the toolkit, the X connection, the fonts).
#include <QApplication>
#include <QLabel>
#include <QStyleFactory>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QWidget window;
  window.setFixedSize(620, 435);
  window.setWindowTitle("Orvandel 4.01");
  QLabel label("Orvandel 4.01", &window);
  label.move(10, 10);
  window.show();
  return application.exec();
}
