// setup, the installer: runs from its media.
#include <QApplication>

#include "quitsignals.h"
#include "setupmainwindow.h"
#include "setupmsgdialogs.h"
#include "setupprogram.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InitSetupProgram(QStringLiteral("Kavrel Software House: Setup"));
  UseSetupMsgDialogs();
  TSetupMainWindow window;
  // The lambda holds a reference to the local window, which stays alive because main does not
  // return until exec() ends.
  QuitOnSignals([&window] { window.QuitRequested(); });
  window.show();
  return app.exec();
}
