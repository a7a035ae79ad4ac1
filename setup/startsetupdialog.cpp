/*
 * Runs the preparation step as a small modal dialog that closes by itself. A zero timer starts
 * StartCheck inside exec(); it fills the global folders, tests the code page and adds up the
 * sizes, while CopyName shows each path, and done() then ends exec() with the result.
 */
#include "startsetupdialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "setupboxes.h"
#include "setupchecks.h"
#include "setupfolders.h"
#include "setupstate.h"

TStartSetupDialog::TStartSetupDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("StartSetupDialog");
  setWindowTitle(QStringLiteral("Подготовка к установке системы"));
  auto* group = new QGroupBox(QStringLiteral(" Проверка структуры данных "), this);
  group->setObjectName("CheckGroupBox");
  CheckSText = new QLabel(QStringLiteral("Проверка устанавливаемых компонент"), group);
  CheckSText->setObjectName("CheckSText");
  CheckSText->setMinimumWidth(380);
  // A long path must not widen the dialog.
  CheckSText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* inner = new QVBoxLayout(group);
  inner->addWidget(CheckSText);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  setFixedSize(420, 90);
  // The check starts once the dialog shows, as a posted message would.
  QTimer::singleShot(0, this, &TStartSetupDialog::StartCheck);
}

void TStartSetupDialog::CopyName(int, const std::string& text) {
  CheckSText->setText(QString::fromStdString(text));
  // The measuring holds up the event loop, so a normal update would not appear until it had
  // finished; repaint() draws at once.
  CheckSText->repaint();
}

void TStartSetupDialog::StartCheck() {
  // The folders come first because the measuring below builds its paths from SetupFolder, whose
  // trailing "/" lets "BIN/" be appended directly.
  GetSetupFolder(SetupFolder);
  GetWindowsFolder(WindowsFolder);
  GetSystemFolder(SystemFolder);
  if (!CheckRussianCodePage()) {
    setupboxes::Error(this, "Ошибка", "Невозможно установить поддержку русской кодовой страницы");
    done(setupboxes::kCancel);
    return;
  }
  // The loop only adds to this global, so a second run would count the previous total again
  // without the reset.
  RequiredBytes = 0;
  for (const char* tree : {"BIN/", "WIN/", "SYS/"}) RequiredBytes += GetFolderTreeSize(this, SetupFolder + tree);
  done(setupboxes::kOk);
}

int ExecuteStartSetupDialog(QWidget* owner) {
  TStartSetupDialog dialog(owner);
  const int result = dialog.exec();
  // Esc ends a dialog with QDialog::Rejected, which is 0; anything other than kOk is therefore
  // turned into kCancel.
  return result == setupboxes::kOk ? setupboxes::kOk : setupboxes::kCancel;
}
