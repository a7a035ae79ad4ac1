// The yardstick of the start-up benchmark: a bare Qt window of the main
// window's size, started the way the trainer is.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare window"));
  window.resize(452, 530);
  window.show();
  return app.exec();
}
