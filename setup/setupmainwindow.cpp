/*
 * Shows the backdrop and drives the installer's sequence from it. The constructor queues
 * StartSetup for the event loop, which then runs the two dialogs one after the other. The flags
 * running_ and quitting_ settle who closes the window: StartSetup while the sequence runs,
 * QuitRequested otherwise.
 */
#include "setupmainwindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "installwizard.h"
#include "setupboxes.h"
#include "setupgradient.h"
#include "setupprogram.h"
#include "setupstate.h"
#include "startsetupdialog.h"
#include "systemfolders.h"

bool WriteFontSubstitutes() {
  // Both results are stored before they are combined, so the second entry is written even when the
  // first one fails.
  const bool first = WriteProfileString("FontSubstitutes", "Times New Roman Cyr,204", "Times New Roman,204");
  const bool second = WriteProfileString("FontSubstitutes", "Times New Roman Cyr,0", "Times New Roman,204");
  return first && second;
}

TSetupMainWindow::TSetupMainWindow(QWidget* parent) : QWidget(parent) {
  setObjectName("SetupMainWindow");
  setWindowTitle(QStringLiteral("Lexorin: Программа установки"));
  setAttribute(Qt::WA_OpaquePaintEvent);  // the gradient covers everything: no erasing
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0, 0, 128));
  setPalette(pal);
  QFont f(QStringLiteral("Times New Roman"));
  f.setPixelSize(40);
  setFont(f);
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
  InitProgramsFolderId();
  RunStartDialog = ExecuteStartSetupDialog;
  RunWizard = ExecuteInstallWizardDialog;
  // Fires only once the event loop runs, which leaves the caller time to replace RunStartDialog
  // and RunWizard after construction.
  QTimer::singleShot(0, this, &TSetupMainWindow::StartSetup);
}

void TSetupMainWindow::paintEvent(QPaintEvent*) {
  QPixmap buffer(size());
  {
    // The inner block ends this painter before the finished pixmap is copied to the window.
    QPainter canvas(&buffer);
    PaintGradient(canvas, buffer.rect(), RGBColor(0, 0, 66), gsRings, RGBColor(0, 0, 217));
    QFont f = font();
    f.setBold(true);
    f.setItalic(true);
    canvas.setFont(f);
    const QString title = QString::fromUtf8(ProductDisplayName);
    const int ascent = QFontMetrics(f).ascent();
    canvas.setPen(Qt::black);
    // drawText takes the baseline, so the ascent is added to place the top of the text at 10. The
    // green copy, 2 pixels up and left, turns this black one into a shadow.
    canvas.drawText(10, 10 + ascent, title);
    canvas.setPen(QColor(0, 128, 0));
    canvas.drawText(8, 8 + ascent, title);
  }
  QPainter(this).drawPixmap(0, 0, buffer);
}

void TSetupMainWindow::StartSetup() {
  if (quitting_) {
    close();
    return;
  }
  running_ = true;
  QCoreApplication::processEvents();  // the backdrop shows first
  // A quit request can arrive during processEvents or either dialog, so the flag is read again
  // before each dialog starts.
  if (!quitting_ && RunStartDialog(this) == setupboxes::kOk && !quitting_ &&
      RunWizard(this) == setupboxes::kOk)
    WriteFontSubstitutes();
  running_ = false;
  close();
}

void TSetupMainWindow::QuitRequested() {
  quitting_ = true;
  // A dialog that is busy (the wizard while it copies) stays and ends by itself.
  CloseModalDialogs();
  // While the sequence runs, StartSetup still has a dialog on the stack and closes the window
  // itself at its end.
  if (!running_) close();
}
