/*
 * Runs the installation as a wizard whose pages are panels in one dialog, chosen by page_. The
 * user answers the licence on page 0 and picks a folder on page 2; numbers 1 and 3 have no panel.
 * Install then does all the work in one call: it copies the trees on page 4, makes the entries on
 * page 5 and ends on page 6, or on 7 after a failure. Events are processed during the copy, so
 * installing_ keeps the buttons from starting anything twice and cancelled_ holds back a cancel
 * until the end. failed_ collects the failures of the steps and decides the last page.
 */
#include "installwizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <filesystem>

#include "cp1251.h"
#include "rtfreader.h"
#include "setupboxes.h"
#include "setupchecks.h"
#include "setupentries.h"
#include "setupfolders.h"
#include "setuplinks.h"
#include "setuppictures.h"
#include "setupstate.h"
#include "zephlabel.h"

const char* const kSupportAddress = "support@kavrel-software.example";

// The share copied in whole percent, with halves rounded to the even number. 1 of 8 is 12.5 and
// gives 12, 3 of 8 is 37.5 and gives 38, and 2 of 3 gives 67.
int ProgressPercent(int64_t copied, int64_t total) {
  // An empty total shows as 0 and also avoids a division by zero.
  if (total <= 0) return 0;
  const int64_t scaled = copied * 100;
  int64_t q = scaled / total;
  const int64_t twice = (scaled % total) * 2;
  // The remainder is doubled and compared with the total, which finds the half exactly, without
  // floating point.
  if (twice > total || (twice == total && (q & 1) != 0)) ++q;
  return static_cast<int>(q);
}

namespace {

QFrame* Panel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  return panel;
}

QLabel* WrappedLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

// A path display that never widens the dialog.
QLabel* PathText(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  // With Ignored the width of the text no longer counts in the layout, so a long path is cut off
  // at the label's edge.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

QString PageText(int page) {
  switch (page) {
    case 0:
      return QStringLiteral(
          "Lexorin 2005 поможет вам активно пополнять свой лексический запас. Программа реализует основные функции "
          "классической \"карточной\" методики тренинга лексического запаса.");
    case 2:
      return QStringLiteral(
          "Базовый словарь содержит около трех тысяч общеупотребительных слов базового курса средней школы. "
          "Овладение таким набором лексики позволит Вам достаточно уверенно общаться с зарубежными друзьями.");
    // Copying and registration share a text, so the heading stays the same when Install moves from
    // one to the other.
    case 4:
    case 5:
      return QStringLiteral(
          "Программа позволяет печатать словарь в виде карточек или дидактического материала. Вы сможете их "
          "использовать в любое время и в любом месте вне зависимости от наличия компьютера.");
    case 6:
      return QStringLiteral(
          "Департамент прикладной лингвистики компании KAVREL SOFTWARE HOUSE благодарит вас за приобретение нашей "
          "программы. Мы надеемся, что наша программа окажется Вам полезна.");
    // The error page has no heading, since its own panel carries the message.
    default:
      return QString();
  }
}

void Pump(QWidget* w) {
  // Painted at once, because Install keeps the event loop from running. The events processed next
  // may include a click on Cancel, so code that calls this must expect reject to run inside it.
  w->repaint();
  QCoreApplication::processEvents();
}

}  // namespace

TInstallWizardDialog::TInstallWizardDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("InstallWizardDialog");
  setWindowTitle(QStringLiteral("Мастер установки"));

  PictureLabel = new QLabel(this);
  PictureLabel->setObjectName("PictureLabel");
  PictureLabel->setPixmap(WizardPicture(150, 330));
  PictureLabel->setFrameShape(QFrame::Panel);
  PictureLabel->setFrameShadow(QFrame::Sunken);

  MainMsgLabel = WrappedLabel(this, "MainMsgLabel", QString());
  MainMsgLabel->setAlignment(Qt::AlignCenter);
  MainMsgLabel->setMinimumHeight(64);

  // Page 0.
  Step0Panel = Panel(this, "Step0Panel");
  LicenseSText = WrappedLabel(Step0Panel, "LicenseSText",
                              QStringLiteral("Прочтите лицензионное соглашение. Установка продолжится только после "
                                             "того, как Вы примете его условия."));
  LicenseRichEdit = new QTextEdit(Step0Panel);
  LicenseRichEdit->setObjectName("LicenseRichEdit");
  LicenseRichEdit->setReadOnly(true);
  AcceptRadioButton =
      new QRadioButton(QStringLiteral("Я принимаю условия лицензионного соглашения"), Step0Panel);
  AcceptRadioButton->setObjectName("AcceptRadioButton");
  // Both buttons have the same parent, which makes them exclude each other, and neither is checked
  // at first. The user has to make a choice before "Далее>>" is enabled.
  DeclineRadioButton =
      new QRadioButton(QStringLiteral("Я не принимаю условия лицензионного соглашения"), Step0Panel);
  DeclineRadioButton->setObjectName("DeclineRadioButton");
  auto* page0 = new QVBoxLayout(Step0Panel);
  page0->setContentsMargins(0, 0, 0, 0);
  page0->addWidget(LicenseSText);
  page0->addWidget(LicenseRichEdit, 1);
  page0->addWidget(AcceptRadioButton);
  page0->addWidget(DeclineRadioButton);

  // Page 2.
  Step2Panel = Panel(this, "Step2Panel");
  DescriptionSText = WrappedLabel(Step2Panel, "DescriptionSText",
                                  QStringLiteral("Определите папку, куда будут скопированы файлы комплекса. Если "
                                                 "такая папка существует, воспользуйтесь кнопкой \"Просмотр\"."));
  PathEdit = new QLineEdit(Step2Panel);
  PathEdit->setObjectName("PathEdit");
  BrowseBitBtn = new QPushButton(QStringLiteral("Просмотр..."), Step2Panel);
  BrowseBitBtn->setObjectName("BrowseBitBtn");
  auto* extra = new QGroupBox(QStringLiteral(" Дополнительно "), Step2Panel);
  extra->setObjectName("ExtraGroupBox");
  IconToDesctopChkBox = new QCheckBox(QStringLiteral("Создать группу на рабочем столе"), extra);
  IconToDesctopChkBox->setObjectName("IconToDesctopChkBox");
  // On by default. MakeEntries reads the box only after the copy, when its page is no longer
  // visible.
  IconToDesctopChkBox->setChecked(true);
  auto* extraLayout = new QVBoxLayout(extra);
  extraLayout->addWidget(IconToDesctopChkBox);
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(PathEdit, 1);
  pathRow->addWidget(BrowseBitBtn);
  auto* page2 = new QVBoxLayout(Step2Panel);
  page2->setContentsMargins(0, 0, 0, 0);
  page2->addWidget(DescriptionSText);
  page2->addLayout(pathRow);
  page2->addWidget(extra);
  page2->addStretch(1);

  // Page 4.
  Step4Panel = Panel(this, "Step4Panel");
  auto* copyPicture = new QLabel(Step4Panel);
  copyPicture->setObjectName("CopyPictureLabel");
  copyPicture->setPixmap(CopyPicture());
  MsgZephLabel = new TZephLabel(Step4Panel);
  MsgZephLabel->setObjectName("MsgZephLabel");
  MsgZephLabel->SetAutoSize(false);
  MsgZephLabel->SetTextStyle(tsRaised);
  MsgZephLabel->SetAlignment(taCenter);
  MsgZephLabel->SetWordWrap(true);
  MsgZephLabel->SetTransparent(true);
  MsgZephLabel->setMinimumHeight(72);
  FileProgressBar = new QProgressBar(Step4Panel);
  FileProgressBar->setObjectName("FileProgressBar");
  // The same 0 to 100 scale that ProgressPercent returns.
  FileProgressBar->setRange(0, 100);
  FileProgressBar->setValue(0);
  SrcPathStaticText = PathText(Step4Panel, "SrcPathStaticText");
  DestPathStaticText = PathText(Step4Panel, "DestPathStaticText");
  CopiingFileNameStaticText = PathText(Step4Panel, "CopiingFileNameStaticText");
  auto* names = new QGridLayout;
  names->addWidget(new QLabel(QStringLiteral("Исходный каталог:"), Step4Panel), 0, 0);
  names->addWidget(SrcPathStaticText, 0, 1);
  names->addWidget(new QLabel(QStringLiteral("Целевой каталог:"), Step4Panel), 1, 0);
  names->addWidget(DestPathStaticText, 1, 1);
  names->addWidget(new QLabel(QStringLiteral("Копируется файл:"), Step4Panel), 2, 0);
  names->addWidget(CopiingFileNameStaticText, 2, 1);
  names->setColumnStretch(1, 1);
  auto* zephRow = new QHBoxLayout;
  zephRow->addWidget(copyPicture, 0, Qt::AlignTop);
  zephRow->addWidget(MsgZephLabel, 1);
  auto* page4 = new QVBoxLayout(Step4Panel);
  page4->setContentsMargins(0, 0, 0, 0);
  page4->addLayout(zephRow);
  page4->addWidget(FileProgressBar);
  page4->addLayout(names);
  page4->addStretch(1);

  // Page 5.
  Step5Panel = Panel(this, "Step5Panel");
  // Also the record of the installation: after a failure Finish copies its lines into the error
  // page.
  StatusListBox = new QListWidget(Step5Panel);
  StatusListBox->setObjectName("StatusListBox");
  StatusListBox->setStyleSheet(QStringLiteral("QListWidget { background: white; }"));
  auto* page5 = new QVBoxLayout(Step5Panel);
  page5->setContentsMargins(0, 0, 0, 0);
  page5->addWidget(WrappedLabel(Step5Panel, "Step5SText",
                                QStringLiteral("Установка и регистрация всех компонентов комплекса.")));
  page5->addWidget(StatusListBox, 1);

  // Page 6.
  Step_6_Panel = Panel(this, "Step_6_Panel");
  auto* page6 = new QVBoxLayout(Step_6_Panel);
  page6->setContentsMargins(0, 0, 0, 0);
  auto* doneText = WrappedLabel(
      Step_6_Panel, "Step6SText",
      QStringLiteral("Установка программы пополнения лексического запаса на Ваш компьютер успешно завершена. Группа "
                     "разработчиков компании Kavrel Software House благодарит Вас за приобретение нашего "
                     "программного обеспечения."));
  doneText->setAlignment(Qt::AlignCenter);
  page6->addWidget(doneText, 1);

  // Page 7.
  ErrorMessagePanel = Panel(this, "ErrorMessagePanel");
  ErrorSText = WrappedLabel(
      ErrorMessagePanel, "ErrorSText",
      QStringLiteral("При установке одного из компонентов комплекса произошла ошибка. Система не установлена в "
                     "полном объеме. Пожалуйста, сообщите об ошибке в технический центр компании Kavrel Software "
                     "House по адресу %1 и приложите перечень шагов установки, приведенный ниже.")
          .arg(QString::fromUtf8(kSupportAddress)));
  ErrorSText->setStyleSheet(QStringLiteral("color: red;"));
  ErrorMemo = new QPlainTextEdit(ErrorMessagePanel);
  ErrorMemo->setObjectName("ErrorMemo");
  ErrorMemo->setReadOnly(true);
  auto* page7 = new QVBoxLayout(ErrorMessagePanel);
  page7->setContentsMargins(0, 0, 0, 0);
  page7->addWidget(ErrorSText);
  page7->addWidget(ErrorMemo, 1);

  BackBitBtn = new QPushButton(QStringLiteral("<<<Назад"), this);
  BackBitBtn->setObjectName("BackBitBtn");
  BackBitBtn->setEnabled(false);
  NextBitBtn = new QPushButton(QStringLiteral("Далее>>>"), this);
  NextBitBtn->setObjectName("NextBitBtn");
  CancelBitBtn = new QPushButton(QStringLiteral("Отмена"), this);
  CancelBitBtn->setObjectName("CancelBitBtn");
  ReadyBitBtn = new QPushButton(QStringLiteral("Готово"), this);
  ReadyBitBtn->setObjectName("ReadyBitBtn");
  // Takes the place of the other buttons only when Finish reports success.
  ReadyBitBtn->hide();
  // Enter presses the page's default button, Esc the cancel button.
  for (QPushButton* b : {BackBitBtn, NextBitBtn, CancelBitBtn, ReadyBitBtn, BrowseBitBtn}) b->setAutoDefault(false);
  // Automatic defaults are switched off above because a dialog would otherwise hand the default to
  // whichever button has the focus.
  NextBitBtn->setDefault(true);

  auto* pages = new QVBoxLayout;
  pages->addWidget(MainMsgLabel);
  // All the panels share one column, and ShowPanel leaves just one of them visible.
  for (QFrame* panel : {Step0Panel, Step2Panel, Step4Panel, Step5Panel, Step_6_Panel, ErrorMessagePanel})
    pages->addWidget(panel, 1);
  auto* top = new QHBoxLayout;
  top->addWidget(PictureLabel, 0, Qt::AlignTop);
  top->addLayout(pages, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {BackBitBtn, NextBitBtn, CancelBitBtn, ReadyBitBtn}) buttons->addWidget(b);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(line);
  layout->addLayout(buttons);
  setFixedSize(640, 420);

  connect(AcceptRadioButton, &QRadioButton::toggled, this, &TInstallWizardDialog::UpdateNextButton);
  connect(DeclineRadioButton, &QRadioButton::toggled, this, &TInstallWizardDialog::UpdateNextButton);
  connect(BackBitBtn, &QPushButton::clicked, this, &TInstallWizardDialog::ShowPrevPage);
  connect(NextBitBtn, &QPushButton::clicked, this, &TInstallWizardDialog::NextBitBtnClick);
  connect(CancelBitBtn, &QPushButton::clicked, this, &TInstallWizardDialog::reject);
  // The only way to end the wizard with kOk; the other exits give kCancel.
  connect(ReadyBitBtn, &QPushButton::clicked, this, [this] { done(setupboxes::kOk); });
  connect(BrowseBitBtn, &QPushButton::clicked, this, &TInstallWizardDialog::BrowseBitBtnClick);

  // A missing licence leaves the pane empty; the wizard goes on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ReadRtfFile(SetupFolder + "license.rtf", *LicenseRichEdit->document());
  LicenseRichEdit->moveCursor(QTextCursor::Start);
  QApplication::restoreOverrideCursor();
  // Called by hand once, since no toggle has happened yet, to leave "Далее>>" disabled at the
  // start.
  UpdateNextButton();
  PathEdit->setText(QString::fromStdString(InstallFolder));
  // The caption is handed over in Windows-1251, unlike the texts of the Qt labels, so it is
  // converted from the UTF-8 of the source.
  MsgZephLabel->SetCaption(
      cp1251::FromUtf8("Lexorin 2005 реализует классические \"карточные\" методики в технике пополнения лексического "
               "запаса. Это программа является хорошим дополнением к вашему базовому курсу английского языка."));
  // Comes last because it switches between the panels, the back button and the heading, all of
  // which must exist by then.
  ShowNextPage();
}

void TInstallWizardDialog::UpdateNextButton() {
  // Declining enables the button too, because NextBitBtnClick takes it as the way to leave the
  // wizard.
  NextBitBtn->setEnabled(AcceptRadioButton->isChecked() || DeclineRadioButton->isChecked());
}

void TInstallWizardDialog::ShowPanel() {
  const std::pair<int, QFrame*> panels[] = {{0, Step0Panel}, {2, Step2Panel}, {4, Step4Panel},
                                            {5, Step5Panel}, {6, Step_6_Panel}, {7, ErrorMessagePanel}};
  QFrame* shown = nullptr;
  for (auto [page, panel] : panels)
    if (page == page_) shown = panel;
  // A number without a panel, such as 3, leaves the panel now on view in place.
  if (shown == nullptr) return;
  // The others are hidden before the new one is shown, so two panels do not compete for the space
  // of the fixed-size dialog.
  for (auto [page, panel] : panels)
    if (panel != shown) panel->hide();
  shown->show();
}

void TInstallWizardDialog::ShowNextPage() {
  ++page_;
  // Steps over the numbers that have no panel: from 0 the count goes to 1 and on to 2, from 2 it
  // goes to 3 and on to 4.
  if (page_ == 1 || page_ == 3) ++page_;
  ShowPanel();
  BackBitBtn->setEnabled(page_ > 0);
  MainMsgLabel->setText(PageText(page_));
}

void TInstallWizardDialog::ShowPrevPage() {
  // The licence page is the first, so there is nothing before it, and a running installation
  // cannot be left backwards.
  if (installing_ || page_ <= 0) return;
  --page_;
  // The same gaps downwards: from 2 the count goes to 1 and on to 0.
  if (page_ == 1 || page_ == 3) --page_;
  ShowPanel();
  BackBitBtn->setEnabled(page_ > 0);
  MainMsgLabel->setText(PageText(page_));
}

void TInstallWizardDialog::NextBitBtnClick() {
  if (installing_) return;
  // 3 stands for "folder entered, not yet accepted" and has no panel, so the folder page stays on
  // view. If the check below fails, page_ remains 3 and the next click runs the check again.
  if (page_ == 2) page_ = 3;
  if (page_ == 0) {
    // Only an accepted licence goes on; declining ends the wizard as Cancel does.
    if (AcceptRadioButton->isChecked()) ShowNextPage();
    else if (DeclineRadioButton->isChecked()) done(setupboxes::kCancel);
    return;
  }
  if (page_ != 3) return;
  std::string path = PathEdit->text().toStdString(), error;
  ValidateInstallFolder(this, path, error);
  // The check reports through the text: an empty one means that the folder is accepted. After an
  // error the edit still holds what the user typed.
  if (!error.empty()) {
    setupboxes::Error(this, "Ошибка", error);
    return;
  }
  // Stored before Install starts, because the copy, the links and the recorded home path all read
  // this variable.
  InstallFolder = path;
  Install();
}

void TInstallWizardDialog::BrowseBitBtnClick() {
  std::string path = PathEdit->text().toStdString();
  BrowseForFolder(this, "Выберите папку для файлов системы.", path);
  PathEdit->setText(QString::fromStdString(path));
}

void TInstallWizardDialog::CopyProgress(int, int64_t copied, int64_t total) {
  // Small steps often leave the number as it was: 500 of 1000 and 504 of 1000 both give 50, so the
  // second one repaints nothing.
  const int percent = ProgressPercent(copied, total);
  // A repaint per chunk would cost more than the copy; only a change shows.
  if (percent != FileProgressBar->value()) {
    FileProgressBar->setValue(percent);
    repaint();
  }
  // Runs for every report, even with the bar unchanged, so the window keeps answering during a
  // large file.
  QCoreApplication::processEvents();
}

void TInstallWizardDialog::CopyName(int part, const std::string& text) {
  // Part 0 is the source folder, 1 the target folder, and any other value the file being copied.
  QLabel* target = part == 0 ? SrcPathStaticText : part == 1 ? DestPathStaticText : CopiingFileNameStaticText;
  target->setText(QString::fromStdString(text));
  Pump(this);
}

void TInstallWizardDialog::reject() {
  // Esc, the cancel button and the window's close button all lead here. During an installation the
  // wish is only noted, and Install closes the dialog when its steps are done; closing now would
  // take the window away from under the running copy.
  if (installing_) {
    cancelled_ = true;
    return;
  }
  done(setupboxes::kCancel);
}

void TInstallWizardDialog::AddStatus(const QString& line) {
  StatusListBox->addItem(line);
  StatusListBox->repaint();
  // Painted directly, since the steps follow each other without a return to the event loop.
  repaint();
}

void TInstallWizardDialog::AddStatus(const char* step, bool ok) {
  // Never reset here, so one failed step is enough to send Finish to the error page, however many
  // succeed after it.
  if (!ok) failed_ = true;
  AddStatus(QString::fromUtf8(step) + (ok ? QStringLiteral(" Да") : QStringLiteral(" Ошибка")));
}

void TInstallWizardDialog::Install() {
  // Set before the first Pump, because the events processed there could otherwise start a second
  // installation or close the dialog.
  installing_ = true;
  page_ = 4;
  ShowPanel();
  MainMsgLabel->setText(PageText(4));
  BackBitBtn->hide();
  NextBitBtn->hide();
  Pump(this);

  std::string error;
  // The three trees go to the install, Windows and system folders. The first error skips the trees
  // that remain and is kept for the status list. Source and target paths are built by plain
  // joining, so SetupFolder and InstallFolder have to end with a separator.
  CopyFolderTree(SetupFolder + "BIN/", InstallFolder, this, error, WM_COPYPROGRESS);
  if (error.empty()) CopyFolderTree(SetupFolder + "WIN/", WindowsFolder, this, error, WM_COPYPROGRESS);
  if (error.empty()) CopyFolderTree(SetupFolder + "SYS/", SystemFolder, this, error, WM_COPYPROGRESS);
  if (!error.empty()) setupboxes::Error(this, "Ошибка", error);
  for (const std::string& name : dictionaries_) {
    const std::string target = InstallFolder + "Data/";
    // The folder is made for each name, just before its copy, so an empty list creates no "Data"
    // folder.
    if (ForceFolders(target)) CopyFileWithProgress(this, WM_COPYPROGRESS, SetupFolder + "DICTS/" + name, target + name);
  }

  page_ = 5;
  ShowPanel();
  MainMsgLabel->setText(PageText(5));
  // A failed copy is reported with the entries, which are still made so the
  // uninstaller can clean up.
  if (!error.empty()) {
    // Set by hand, because the text overload of AddStatus adds a line without judging it.
    failed_ = true;
    AddStatus(QString::fromStdString(error));
  }
  MakeEntries();
  Finish();
  installing_ = false;
  // Looked at only after the files and entries are in place. A cancel during the copy therefore
  // removes nothing; it closes the dialog without waiting for a button and makes the answer
  // kCancel.
  if (cancelled_) done(setupboxes::kCancel);
}

void TInstallWizardDialog::MakeEntries() {
  const char* const links = "Создание ярлыков приложения";
  // Has to come before the new group is created, as it would otherwise remove the fresh links
  // along with the old ones.
  AddStatus("Удаление предыдущей версии", RemoveProgramGroup(this));
  // Stays empty when no group could be made. Each link below then counts as failed without being
  // tried.
  std::string group;
  AddStatus("Создание программной группы", CreateProgramGroup(group));
  // Without a group the links have nowhere to go.
  AddStatus(links, !group.empty() && CreateShortcut(group + kBackgroundLinkName, InstallFolder + kBackgroundExe, "",
                                                    InstallFolder + kBackgroundIcon));
  AddStatus(links, !group.empty() && CreateShortcut(group + kTrainerLinkName, InstallFolder + kTrainerExe, "",
                                                    InstallFolder + kTrainerIcon));
  std::string desktop;
  // With the box cleared or no desktop folder, no line is added at all, so the installation does
  // not count as failed for it.
  if (IconToDesctopChkBox->isChecked() && GetDesktopFolder(desktop)) {
    AddStatus(links, CreateShortcut(desktop + kTrainerLinkName, InstallFolder + kTrainerExe, "",
                                    InstallFolder + kTrainerIcon));
    AddStatus(links, CreateShortcut(desktop + kBackgroundLinkName, InstallFolder + kBackgroundExe, "",
                                    InstallFolder + kBackgroundIcon));
  }
  // The uninstaller reads this path back to learn which folder to delete, and stops at once if it
  // finds none.
  WriteHomePath(InstallFolder);
  AddStatus("Конфигурационный файл системы", WriteConfigFile());
  // Registers the copy in the Windows folder, not one in the install folder, which the uninstaller
  // deletes while it is running.
  AddStatus("Регистрация деинсталлятора", RegisterUninstaller(WindowsFolder + kUninstallerExe));
  // Weighs as much as the other steps: a refusal here also leads to the error page.
  AddStatus("Запрос на право перезагрузки", EnableShutdownPrivilege());
}

void TInstallWizardDialog::Finish() {
  if (failed_) {
    ErrorMemo->appendPlainText(QStringLiteral("Технический центр: %1").arg(QString::fromUtf8(kSupportAddress)));
    // Copied into a text field so that the user can select the whole list and send it.
    for (int i = 0; i < StatusListBox->count(); ++i) ErrorMemo->appendPlainText(StatusListBox->item(i)->text());
    page_ = 7;
    ShowPanel();
    BackBitBtn->hide();
    NextBitBtn->hide();
    ReadyBitBtn->hide();
    // Only the cancel button is left, so a failed installation can end only with kCancel. The
    // button works normally again as soon as Install clears installing_ after this call.
    CancelBitBtn->show();
    CancelBitBtn->setDefault(true);
    return;
  }
  MainMsgLabel->setText(PageText(6));
  page_ = 6;
  ShowPanel();
  BackBitBtn->hide();
  NextBitBtn->hide();
  CancelBitBtn->hide();
  ReadyBitBtn->show();
  ReadyBitBtn->setDefault(true);
  // The button that had the focus may be hidden by now, so the focus is moved to the one that
  // remains.
  ReadyBitBtn->setFocus();
}

int ExecuteInstallWizardDialog(QWidget* owner) {
  TInstallWizardDialog dialog(owner);
  // Anything other than kOk is reported as a cancel, so callers have two answers to handle. The
  // chosen folder outlives the dialog in InstallFolder.
  return dialog.exec() == setupboxes::kOk ? setupboxes::kOk : setupboxes::kCancel;
}
