/*
 * Holds the display settings as globals and runs the dialog that edits them. The dialog copies the
 * globals into its widgets when constructed; "Да" copies the widgets back and accepts, while
 * cancelling leaves the globals untouched. The trainer window reads the globals at each tick, so a
 * change of order or content shows from the next record on.
 */
#include "bksettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "bkhelp.h"
#include "spinedit.h"

bool RandomizeData = false;
// A bit mask of the kShow flags: 1 + 2 + 4 + 8 = 15 shows every part.
uint8_t ShowDataParts = 15;
int32_t FrameInterval = 1500;

// Repeats the initial values above; both places must change together.
void ResetBKSettings() {
  RandomizeData = false;
  ShowDataParts = 15;
  FrameInterval = 1500;
}

TPreferancesDialog::TPreferancesDialog(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Предпочтения"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* pages = new QTabWidget(this);
  auto* page = new QWidget;
  pages->addTab(page, QStringLiteral("Данные"));

  auto* order = new QGroupBox(QStringLiteral(" Порядок показа данных "), page);
  RandomizeDataChkBox = new QCheckBox(QStringLiteral("Показывать данные в случайном порядке"), order);
  (new QVBoxLayout(order))->addWidget(RandomizeDataChkBox);

  auto* parts = new QGroupBox(QStringLiteral(" Состав данных "), page);
  ShowKeyWordChkBox = new QCheckBox(QStringLiteral("Ключевое поле"), parts);
  ShowPhoneticChkBox = new QCheckBox(QStringLiteral("Фонетическая информация"), parts);
  ShowTranslateChkBox = new QCheckBox(QStringLiteral("Переводы"), parts);
  ShowSampleChkBox = new QCheckBox(QStringLiteral("Примеры"), parts);
  auto* partsLayout = new QVBoxLayout(parts);
  for (QCheckBox* b : {ShowKeyWordChkBox, ShowPhoneticChkBox, ShowTranslateChkBox, ShowSampleChkBox})
    partsLayout->addWidget(b);

  auto* label = new QLabel(QStringLiteral("Частота смены кадров (мсек)"), page);
  FriqwencySpinEdit = new TSpinEdit(page);
  // Milliseconds, moved in steps of 500; the default of 1500 lies one step above the minimum.
  FriqwencySpinEdit->setRange(1000, 10000);
  FriqwencySpinEdit->setSingleStep(500);
  label->setBuddy(FriqwencySpinEdit);
  auto* freq = new QHBoxLayout;
  freq->addWidget(label);
  freq->addWidget(FriqwencySpinEdit);
  freq->addStretch();

  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->addWidget(order);
  pageLayout->addWidget(parts);
  pageLayout->addLayout(freq);
  pageLayout->addStretch();

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("Да"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OkBitBtn"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  QPushButton* help = buttons->addButton(QStringLiteral("Помощь"), QDialogButtonBox::HelpRole);
  help->setObjectName(QStringLiteral("HelpBtn"));
  // OnOkButton stores the settings and then calls accept() itself, so this button is not wired to
  // accept() directly.
  connect(ok, &QPushButton::clicked, this, &TPreferancesDialog::OnOkButton);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, &TPreferancesDialog::OnGetHelp);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addWidget(buttons);
  resize(372, 272);
  setFixedSize(sizeHint().expandedTo(QSize(372, 272)));

  RandomizeDataChkBox->setChecked(RandomizeData);
  // Each box mirrors its own bit: with ShowDataParts at 5, the key word (1) and the translations
  // (4) are ticked.
  ShowKeyWordChkBox->setChecked(ShowDataParts & kShowSource);
  ShowPhoneticChkBox->setChecked(ShowDataParts & kShowPhonetic);
  ShowTranslateChkBox->setChecked(ShowDataParts & kShowTranslate);
  ShowSampleChkBox->setChecked(ShowDataParts & kShowSample);
  FriqwencySpinEdit->SetValue(FrameInterval);
  BindBKHelpKey(this, kBKHelpSettings);
}

void TPreferancesDialog::OnOkButton() {
  RandomizeData = RandomizeDataChkBox->isChecked();
  // Built up from zero so that unticked boxes drop their bits: key word and samples give 1 | 8 =
  // 9. No ticks give 0, which leaves the record pane empty.
  uint8_t parts = 0;
  if (ShowKeyWordChkBox->isChecked()) parts |= kShowSource;
  if (ShowPhoneticChkBox->isChecked()) parts |= kShowPhonetic;
  if (ShowTranslateChkBox->isChecked()) parts |= kShowTranslate;
  if (ShowSampleChkBox->isChecked()) parts |= kShowSample;
  ShowDataParts = parts;
  FrameInterval = FriqwencySpinEdit->Value();
  // Comes last: the caller reads the new FrameInterval as soon as exec() returns.
  accept();
}

void TPreferancesDialog::OnGetHelp() { ShowBKHelp(this, kBKHelpSettings); }

bool ExecutePreferancesDialog(QWidget* owner) {
  TPreferancesDialog dlg(owner);
  // Centring uses the dialog's width and height, so it follows the constructor, which fixes them.
  CenterOnScreen(&dlg);
  return dlg.exec() == QDialog::Accepted;
}
