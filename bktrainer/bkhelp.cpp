#include "bkhelp.h"

#include "folders.h"
#include "help.h"

void ShowBKHelp(QWidget*, int context) {
  Help::show(QString::fromStdString(ProgramFolder() + "Brivel.hlp"), context);
}
