// Brivel: the background trainer in the notification area.
#include "application.h"
#include "bktrainwindow.h"
#include "folders.h"

int main(int argc, char** argv) {
  Application app(argc, argv);
  app.setApplicationName(QStringLiteral("Brivel"));
  app.setQuitOnLastWindowClosed(false);
  InitTempFolder();
  TBKTrainWindow window;
  window.QuitOnClose = true;
  window.show();
  return app.exec();
}
