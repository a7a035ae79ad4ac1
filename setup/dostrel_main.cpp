// Dostrel, the uninstaller.
#include <QApplication>

#include "dostrelwindow.h"
#include "quitsignals.h"
#include "setupprogram.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InitSetupProgram(QStringLiteral("Деинсталяция системы мониторинга"));
  TMainWindow window;
  // A signal ends it as "Отмена" or "Готово" would; a removal under way finishes first.
  QuitOnSignals([&window] {
    CloseModalDialogs();
    window.close();
  });
  window.show();
  return app.exec();
}
