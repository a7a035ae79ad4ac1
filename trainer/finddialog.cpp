/*
 * Builds a modal search form from the global FindOptions and writes the entries back when they are
 * accepted. The constructor copies the options and SearchHistory into the widgets, and from then
 * on the widgets hold the pending values. OnOkButton validates them before it touches a global, so
 * a refused or cancelled form leaves the options and the history as they were. Both ways of
 * closing go through done() with a private result code, which ExecuteDictFindDialog turns into a
 * bool. A static object in the same unit creates and frees the history and the finder.
 */
#include "finddialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <string>

#include "cp1251.h"
#include "messages.h"
#include "qtext.h"
#include "trainerhelp.h"

// The null initialiser is a constant, so it takes effect before the constructor of findModule runs
// and cannot overwrite the pointer stored there.
THistoryList* SearchHistory = nullptr;

namespace {

// The run's search globals live from before main until exit.
struct TFindModule {
  TFindModule() {
    SearchHistory = new THistoryList;
    Finder = new TFinderClass;
  }
  // The pointers are nulled after deletion because they outlive this object: code that tests
  // SearchHistory, as the dialog does, then sees null instead of a dangling address.
  ~TFindModule() {
    delete Finder;
    Finder = nullptr;
    delete SearchHistory;
    SearchHistory = nullptr;
  }
  // A copy would delete the same two objects a second time.
  TFindModule(const TFindModule&) = delete;
  TFindModule& operator=(const TFindModule&) = delete;
};
TFindModule findModule;

// QDialog::Accepted is also 1, but QDialog::Rejected is 0, so a cancelled dialog must be
// recognised by 2 and not by Rejected.
constexpr int kResultOk = 1;
constexpr int kResultCancel = 2;

// A group box of exclusive radio buttons whose ids are their item indexes.
QButtonGroup* MakeRadioGroup(QGroupBox* box, const QString& first, const QString& second) {
  // The box owns the group, the layout and the buttons. A QButtonGroup is exclusive by default, so
  // checking one button clears the other.
  auto* items = new QButtonGroup(box);
  auto* layout = new QVBoxLayout(box);
  int id = 0;
  // Ids follow the order of the list: `first` gets 0 and `second` gets 1. These numbers are what
  // FindOptions stores, so swapping captions changes the meaning of a stored option.
  for (const QString& caption : {first, second}) {
    auto* button = new QRadioButton(caption, box);
    items->addButton(button, id++);
    layout->addWidget(button);
  }
  return items;
}

void SetItemIndex(QButtonGroup* items, int index) {
  // button() returns null for an id the group does not have, so an index other than 0 or 1 checks
  // nothing.
  if (QAbstractButton* button = items->button(index)) button->setChecked(true);
}

void ShowError(QWidget* owner, const char* utf8Text) {
  // The literals are UTF-8 while the message function is handed CP1251 bytes. The converted
  // strings are temporaries that live until the call returns, so their c_str() pointers must not
  // be kept beyond it.
  ErrorMessageExt(owner, cp1251::FromUtf8("Ошибка").c_str(), cp1251::FromUtf8(utf8Text).c_str(), 0);
}

}  // namespace

TDictFindDialog::TDictFindDialog(QWidget* owner) : QDialog(owner) {
  BindTrainerHelpKey(this, kFindDialogHelpContext);
  setWindowTitle(QStringLiteral("Поиск слова/фразы"));
  // Clears just the title bar's "?" button and keeps the other window flags.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* findLabel = new QLabel(QStringLiteral("Искать слово/фразу:"), this);
  FindWordCmbBox = new QComboBox(this);
  FindWordCmbBox->setObjectName(QStringLiteral("FindWordCmbBox"));
  // Must come before the completer is used below: a combo box has a completer only while it is
  // editable.
  FindWordCmbBox->setEditable(true);
  // The list is the history alone; Enter belongs to the default button.
  FindWordCmbBox->setInsertPolicy(QComboBox::NoInsert);
  // Completing from the history must not change the letter case of what was typed.
  FindWordCmbBox->completer()->setCaseSensitivity(Qt::CaseSensitive);
  FindWordCmbBox->setMinimumContentsLength(30);
  findLabel->setBuddy(FindWordCmbBox);

  auto* settings = new QGroupBox(QStringLiteral(" Настройки "), this);
  CaseSensitiviChkBox = new QCheckBox(QStringLiteral("Чувствительность к регистру"), settings);
  CaseSensitiviChkBox->setObjectName(QStringLiteral("CaseSensitiviChkBox"));
  WholeWordChkBox = new QCheckBox(QStringLiteral("Только целые слова/фразы"), settings);
  WholeWordChkBox->setObjectName(QStringLiteral("WholeWordChkBox"));
  auto* settingsLayout = new QVBoxLayout(settings);
  settingsLayout->addWidget(CaseSensitiviChkBox);
  settingsLayout->addWidget(WholeWordChkBox);

  DirectionRGrp = new QGroupBox(QStringLiteral(" Направление поиска "), this);
  DirectionRGrp->setObjectName(QStringLiteral("DirectionRGrp"));
  directionItems_ =
      MakeRadioGroup(DirectionRGrp, QStringLiteral("С начала словаря"), QStringLiteral("С конца словаря"));

  OriginRGrp = new QGroupBox(QStringLiteral(" Начало поиска "), this);
  OriginRGrp->setObjectName(QStringLiteral("OriginRGrp"));
  originItems_ =
      MakeRadioGroup(OriginRGrp, QStringLiteral("С начала словаря"), QStringLiteral("С текущей позиции"));

  auto* fields = new QGroupBox(QStringLiteral(" Искать в "), this);
  FindToKeyRecordsChkBox = new QCheckBox(QStringLiteral("Входных записях"), fields);
  FindToKeyRecordsChkBox->setObjectName(QStringLiteral("FindToKeyRecordsChkBox"));
  FindToSubKeyRecordsChkBox = new QCheckBox(QStringLiteral("Выходных записях"), fields);
  FindToSubKeyRecordsChkBox->setObjectName(QStringLiteral("FindToSubKeyRecordsChkBox"));
  auto* fieldsLayout = new QVBoxLayout(fields);
  fieldsLayout->addWidget(FindToKeyRecordsChkBox);
  fieldsLayout->addWidget(FindToSubKeyRecordsChkBox);

  OkBtn = new QPushButton(QStringLiteral("Да"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  HelpBtn = new QPushButton(QStringLiteral("Помощь"), this);
  HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
  connect(OkBtn, &QPushButton::clicked, this, &TDictFindDialog::OnOkButton);
  // reject() is virtual, so this button, Esc and the window's close button all reach the override
  // and give the same result.
  connect(CancelBtn, &QPushButton::clicked, this, &TDictFindDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, &TDictFindDialog::OnGetHelp);

  auto* options = new QGridLayout;
  options->addWidget(settings, 0, 0);
  options->addWidget(fields, 0, 1);
  options->addWidget(DirectionRGrp, 1, 0);
  options->addWidget(OriginRGrp, 1, 1);

  auto* left = new QVBoxLayout;
  left->addWidget(findLabel);
  left->addWidget(FindWordCmbBox);
  left->addLayout(options);
  left->addStretch();

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(HelpBtn);
  buttons->addStretch();

  auto* layout = new QHBoxLayout(this);
  // The stretch factor gives extra width to the entry side, while the button column keeps its
  // natural width.
  layout->addLayout(left, 1);
  layout->addLayout(buttons);

  // The list first: filling an editable combo box replaces its text.
  if (SearchHistory != nullptr) SearchHistory->FillComboBox(FindWordCmbBox);
  FindWordCmbBox->setEditText(ToQString(FindOptions.Text.view()));
  CaseSensitiviChkBox->setChecked(FindOptions.CaseSensitive != 0);
  WholeWordChkBox->setChecked(FindOptions.WholeWord != 0);
  SetItemIndex(directionItems_, FindOptions.Direction);
  SetItemIndex(originItems_, FindOptions.Origin);
  // Fields is a set of bits, so both boxes can be checked at once.
  FindToKeyRecordsChkBox->setChecked((FindOptions.Fields & fsKeyWord) != 0);
  FindToSubKeyRecordsChkBox->setChecked((FindOptions.Fields & fsTranslation) != 0);
}

void TDictFindDialog::OnOkButton() {
  // The text is cut before it is tested or stored, so the history and FindOptions receive the same
  // string of at most 255 bytes.
  const std::string text = CutTo(FromQString(FindWordCmbBox->currentText()), 255);
  if (text.empty()) {
    ShowError(this, "Строка для поиска не может быть пустой.");
    FindWordCmbBox->setFocus();
    return;
  }
  uint8_t fields = 0;
  if (FindToKeyRecordsChkBox->isChecked()) fields |= fsKeyWord;
  if (FindToSubKeyRecordsChkBox->isChecked()) fields |= fsTranslation;
  // With neither box checked there would be nothing to search in. The dialog stays open with the
  // focus on the first of the two boxes, and the typed text is kept.
  if (fields == 0) {
    ShowError(this, "Набор полей для поиска не может быть пустым.");
    FindToKeyRecordsChkBox->setFocus();
    return;
  }
  // Both checks have passed by here; storing starts no earlier, so an early return above leaves no
  // half-updated options.
  if (SearchHistory != nullptr) SearchHistory->Add(text);
  FindOptions.Text = text;
  FindOptions.CaseSensitive = CaseSensitiviChkBox->isChecked() ? 1 : 0;
  FindOptions.WholeWord = WholeWordChkBox->isChecked() ? 1 : 0;
  // checkedId() gives back the id assigned in MakeRadioGroup, the same number the constructor
  // passed to SetItemIndex.
  FindOptions.Direction = static_cast<uint8_t>(directionItems_->checkedId());
  FindOptions.Origin = static_cast<uint8_t>(originItems_->checkedId());
  FindOptions.Fields = fields;
  done(kResultOk);
}

// The base version would close with 0; going through done() keeps the code at 2.
void TDictFindDialog::reject() { done(kResultCancel); }

void TDictFindDialog::OnGetHelp() {
  ShowTrainerHelp(kFindDialogHelpContext);
}

bool ExecuteDictFindDialog(QWidget* owner) {
  TDictFindDialog dialog(owner);
  // exec() blocks until done() is called. The options are already stored when it returns 1, so the
  // caller can read FindOptions at once.
  return dialog.exec() == kResultOk;
}
