// Dostrel, the uninstaller.
#include <QApplication>

#include "dostrelwindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Деинсталяция системы мониторинга"));
  // Declared after the application object, which widgets need, and so destroyed before it.
  TMainWindow window;
  window.show();
  return app.exec();
}
