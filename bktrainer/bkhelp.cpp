/*
 * Opens topics of Brivel.hlp from the program folder and centres dialogs by their current size.
 */
#include "bkhelp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "folders.h"
#include "help.h"

void ShowBKHelp(QWidget*, int context) {
  Help::show(QString::fromStdString(ProgramFolder() + "Brivel.hlp"), context);
}

void BindBKHelpKey(QWidget* window, int context) {
  Help::bindContextKey(window, QString::fromStdString(ProgramFolder() + "Brivel.hlp"), context);
}

void CenterOnScreen(QWidget* dialog) {
  QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  // The available area leaves out task bars; a 400x300 dialog starts 200 left of and 150 above its
  // centre.
  dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}
