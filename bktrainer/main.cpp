// Brivel: the background trainer in the notification area.
#include "application.h"
#include "bktrainwindow.h"
#include "folders.h"
#include "quitsignals.h"

int main(int argc, char** argv) {
  Application app(argc, argv);
  app.setApplicationName(QStringLiteral("Brivel"));
  app.setQuitOnLastWindowClosed(false);
  InitTempFolder();
  TBKTrainWindow window;
  window.QuitOnClose = true;
  // A logout or a plain kill ends Brivel as its exit command does: the list's
  // name is written back and the temporary folder removed.
  QuitOnSignals([&window] { window.close(); });
  window.show();
  return app.exec();
}
