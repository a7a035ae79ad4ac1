/*
 * Builds and runs a modal dialog that edits the default dictionary path and the start-up task
 * option. The widgets start from the current values, and nothing outside the dialog changes until
 * the OK handler stores both values and writes them to the ini file. Cancelling leaves the path
 * and the caller's flag alone. The helper at the end picks the starting flag, runs the dialog and
 * hands the flag back.
 */
#include "defaultdictdialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "cp1251.h"
#include "dialogutil.h"
#include "fileprompts.h"
#include "folders.h"
#include "inifile.h"
#include "trainerpaths.h"
#include "trainerhelp.h"

namespace {

constexpr int kResultOk = 1;
// Differs from QDialog::Rejected, which is 0, so reject() is overridden to return this code.
constexpr int kResultCancel = 2;
// Reading and writing share this section name; both sides must use the same one for the saved
// option to be found.
constexpr const char* kSection = "Dictionary";

}  // namespace

TDefaultDictDialog::TDefaultDictDialog(QWidget* owner, std::filesystem::path iniFile, bool selectTask)
    : QDialog(owner), iniFile_(std::move(iniFile)), selectTask_(selectTask) {
  BindTrainerHelpKey(this, kDefaultDictHelpContext);
  setWindowTitle(QStringLiteral("Открыть словарь..."));
  // Removes the question-mark button Qt may put in the title bar; help is reached by the key bound
  // above and by the help button.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* pathLabel = new QLabel(QStringLiteral("Имя и полный путь к словарю:"), this);
  DictDefaultEdit = new QLineEdit(this);
  DictDefaultEdit->setObjectName(QStringLiteral("DictDefaultEdit"));
  pathLabel->setBuddy(DictDefaultEdit);
  LocationChangeBitBtn = MakeButton(this, "LocationChangeBitBtn", "Изменить...");
  SelTaskOnStartUpCheckBox = new QCheckBox(QStringLiteral("Выбирать задачу на старте программы"), this);
  SelTaskOnStartUpCheckBox->setObjectName(QStringLiteral("SelTaskOnStartUpCheckBox"));
  // Fills the three button members through references, so it must run before ClosingRow and the
  // connects use them.
  MakeClosingButtons(this, OkBitBtn, CancelBitBtn, HelpBitBtn);

  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(DictDefaultEdit, 1);
  pathRow->addWidget(LocationChangeBitBtn);
  auto* buttons = ClosingRow(OkBitBtn, CancelBitBtn, HelpBitBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pathLabel);
  layout->addLayout(pathRow);
  layout->addWidget(SelTaskOnStartUpCheckBox);
  layout->addStretch();
  layout->addLayout(buttons);
  resize(460, 150);

  connect(LocationChangeBitBtn, &QPushButton::clicked, this, &TDefaultDictDialog::OnChangeLocation);
  connect(OkBitBtn, &QPushButton::clicked, this, &TDefaultDictDialog::OnOkButton);
  connect(CancelBitBtn, &QPushButton::clicked, this, &TDefaultDictDialog::reject);
  connect(HelpBitBtn, &QPushButton::clicked, this, &TDefaultDictDialog::OnGetHelp);

  DictDefaultEdit->setText(QString::fromStdString(DefaultDictionary));
  SelTaskOnStartUpCheckBox->setChecked(selectTask_);
}

void TDefaultDictDialog::OnChangeLocation() {
  const std::string current = Trim(DictDefaultEdit->text().toStdString());
  // The typed name inside the "Data" folder; a full path stands as it is.
  std::filesystem::path initial = std::filesystem::path(ProgramFolder() + "Data/");
  // An empty field leaves the folder itself as the starting place.
  if (!current.empty()) initial /= std::filesystem::path(current);
  const QString file = prompts::Ask({prompts::Kind::OpenFile, this, QStringLiteral("Выбрать словарь..."),
                                     QStringLiteral("Базовые словари (*.tdd)|*.tdd|Пользовательские словари (*.utd)|*.utd"),
                                     QString(), QString::fromStdString(initial.string())});
  // An empty answer means no file was chosen, and the typed text stays.
  if (!file.isEmpty()) DictDefaultEdit->setText(file);
}

void TDefaultDictDialog::OnOkButton() {
  // A path is native and of any length: trimmed, never cut.
  DefaultDictionary = Trim(DictDefaultEdit->text().toStdString());
  // SelectTask() returns this member, so the caller sees the new state only after the OK button.
  selectTask_ = SelTaskOnStartUpCheckBox->isChecked();
  IniFile ini(iniFile_);
  // One failed write is reported once; the second would fail the same way.
  if (ini.WriteString(kSection, "Active", DefaultDictionary))
    ini.WriteBool(kSection, "SelectTaskOnStartUp", selectTask_);
  // The dialog closes with result 1 even when a write failed, as the new path is already in effect
  // in memory.
  done(kResultOk);
}

// Escape and the window's close button also come through reject(), so they give result 2 like the
// cancel button.
void TDefaultDictDialog::reject() { done(kResultCancel); }

void TDefaultDictDialog::OnGetHelp() {
  ShowTrainerHelp(kDefaultDictHelpContext);
}

bool ExecuteDefaultDictDialog(QWidget* owner, bool* selectTaskOnStartUp) {
  const std::filesystem::path ini = ProgramFolder() + "Zarnok.ini";
  // The caller's flag wins over the file; without either the box starts unchecked.
  const bool selectTask = selectTaskOnStartUp != nullptr ? *selectTaskOnStartUp
                                                         : IniFile(ini).ReadBool(kSection, "SelectTaskOnStartUp", false);
  TDefaultDictDialog dialog(owner, ini, selectTask);
  // Leaves before the caller's flag is touched, so a cancelled dialog keeps its old value.
  if (dialog.exec() != kResultOk) return false;
  if (selectTaskOnStartUp != nullptr) *selectTaskOnStartUp = dialog.SelectTask();
  return true;
}
