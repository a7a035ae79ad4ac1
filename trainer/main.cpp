// Zarnok: the vocabulary trainer.
#include <QApplication>

#include "aphorisms.h"
#include "application.h"
#include "folders.h"
#include "fonts.h"
#include "fontspec_qt.h"
#include "mainform.h"
#include "mainform_style.h"
#include "quitsignals.h"

int main(int argc, char** argv) {
  // Fontconfig loads while the application connects to the display.
  TFontConfigWarmUp fontConfig;
  Application app(argc, argv);
  fontConfig.Wait();
  // The product's title. Not the display name: Qt would append that to every window's caption.
  app.setApplicationName(QStringLiteral("Lexorin 2005: Kavrel Software House"));
  InstallTrainerStyle();
  InitTempFolder();
  InstallFontSubstitutions();
  // A missing file leaves the list empty; the dialog copes with that.
  AphorizmsList.LoadFromFile(ProgramFolder() + "Aphorizm.dat");

  TMainForm form;
  // A logout or a kill ends the program as "Закрыть" does, so the container is written back.
  QuitOnSignals([] { QApplication::quit(); });
  return app.exec();
}
