#include "setupprogram.h"

#include <QApplication>
#include <QWidget>

#include "qttranslations.h"

void InitSetupProgram(const QString& title) {
  QApplication::setApplicationName(title);
  LoadRussianQtTranslations();
}

bool CloseModalDialogs() {
  // Each close takes one dialog off the modal stack; the bound only guards
  // against a dialog that says it closed and stays.
  for (int i = 0; i < 16; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return true;
    if (!modal->close()) return false;
  }
  return QApplication::activeModalWidget() == nullptr;
}
