/*
 * Shows one aphorism at a time in a modal dialog and keeps the show-at-start choice in an ini
 * file. ShowDoYouKnowDialog decides whether to open, then builds and runs the dialog; the
 * constructor makes the widgets before OnCreateDialog picks a first entry and fills them. index_
 * is the shared state: the back and forward handlers move it, then redraw the text and the button
 * states from it. The setting is written at each click on the check box, so it does not matter how
 * the dialog is closed.
 */
#include "doyouknow.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <random>

#include "aphorisms.h"
#include "colors.h"
#include "folders.h"
#include "inifile.h"
#include "qtext.h"
#include "stringtable.h"

namespace {

constexpr int kCaption = 61103;
constexpr int kPageCaption = 61104;
constexpr int kBack = 61105;
constexpr int kForward = 61106;
constexpr int kClose = 61107;
constexpr int kShowOnStart = 61108;

constexpr char kSection[] = "StartUp";
constexpr char kKey[] = "DoYouKnowDlg";
constexpr TColor kLightYellow = 0x00E8FFFF;

QString Text(int id) { return ToQString(LoadStr(id)); }

}  // namespace

// An ini file without the key counts as yes, so the dialog shows until the box is unticked.
bool ReadDoYouKnowFlag(const std::filesystem::path& iniFile) {
  return IniFile(iniFile).ReadBool(kSection, kKey, true);
}

TDoYouKnowDialog::TDoYouKnowDialog(QWidget* owner, const TAphorizmsList& list, std::filesystem::path iniFile)
    : QDialog(owner), list_(list), iniFile_(std::move(iniFile)) {
  setObjectName(QStringLiteral("DoYouKnowDialog"));
  setWindowTitle(Text(kCaption));

  PageControl = new QTabWidget(this);
  WiseRichEdit = new QTextEdit;
  WiseRichEdit->setObjectName(QStringLiteral("WiseRichEdit"));
  WiseRichEdit->setReadOnly(true);
  WiseRichEdit->setFocusPolicy(Qt::NoFocus);
  WiseRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette pal = WiseRichEdit->palette();
  pal.setColor(QPalette::Base, toQColor(kLightYellow));
  pal.setColor(QPalette::Text, toQColor(clMaroon));
  WiseRichEdit->setPalette(pal);
  QFont font(QStringLiteral("Times New Roman"), 12);
  WiseRichEdit->setFont(font);
  WiseRichEdit->document()->setDefaultFont(font);
  PageControl->addTab(WiseRichEdit, Text(kPageCaption));

  LeftSpeedButton = new QToolButton;
  LeftSpeedButton->setObjectName(QStringLiteral("LeftSpeedButton"));
  LeftSpeedButton->setText(Text(kBack));
  RightSpeedButton = new QToolButton;
  RightSpeedButton->setObjectName(QStringLiteral("RightSpeedButton"));
  RightSpeedButton->setText(Text(kForward));
  // Speed buttons never take the focus.
  for (QToolButton* b : {LeftSpeedButton, RightSpeedButton}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(75);
  }
  OkBitBtn = new QPushButton(Text(kClose));
  OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
  OkBitBtn->setDefault(true);
  ShowOnStartCheckBox = new QCheckBox(Text(kShowOnStart));
  ShowOnStartCheckBox->setObjectName(QStringLiteral("ShowOnStartCheckBox"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ShowOnStartCheckBox);
  buttons->addStretch(1);
  buttons->addWidget(LeftSpeedButton);
  buttons->addWidget(RightSpeedButton);
  buttons->addSpacing(12);
  buttons->addWidget(OkBitBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl, 1);
  layout->addLayout(buttons);

  connect(OkBitBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(LeftSpeedButton, &QToolButton::clicked, this, [this] { OnPreviosAphorizm(); });
  connect(RightSpeedButton, &QToolButton::clicked, this, [this] { OnNextAphorizm(); });

  // Needs every widget above to exist: it fills the text, ticks the box and enables the buttons.
  OnCreateDialog();
  // Only the learner's clicks write the setting, not the initial state.
  connect(ShowOnStartCheckBox, &QCheckBox::clicked, this, [this] { OnChangeStartUpFlag(); });

  // A dialog border: fixed size, centred on the screen.
  setFixedSize(470, 300);
  QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  // Relies on the fixed size set just before: rect().center() is (234, 149) for 470 x 300, so a
  // screen centre of (959, 539) puts the corner at (725, 390).
  if (screen != nullptr) move(screen->availableGeometry().center() - rect().center());
  OkBitBtn->setFocus();
}

void TDoYouKnowDialog::OnCreateDialog() {
  std::mt19937 rng(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  // An empty list leaves index_ at -1. The distribution includes both ends, so 5 entries draw from
  // 0 to 3, and a single entry must bypass it because its upper bound would be -1.
  const int32_t count = list_.Count();
  // Random(count - 1): the last aphorism is never the first one shown.
  if (count > 0) index_ = count > 1 ? std::uniform_int_distribution<int32_t>(0, count - 2)(rng) : 0;
  ShowAphorizm();
  ShowOnStartCheckBox->setChecked(ReadDoYouKnowFlag(iniFile_));
  UpdateButtons();
}

// Clearing comes first, so an index without an entry leaves an empty pane rather than the previous
// text.
void TDoYouKnowDialog::ShowAphorizm() {
  WiseRichEdit->clear();
  const TAphorizmData* a = list_.Get(index_);
  if (a == nullptr) return;
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  QTextCursor c(WiseRichEdit->document());
  // The document's existing first block is centred and stays empty as a top margin; the text goes
  // into the block after it. The two blocks inserted later leave one blank line before the second
  // text.
  c.setBlockFormat(centred);
  c.insertBlock(centred);
  c.insertText(ToQString(a->Text));
  c.insertBlock(centred);
  c.insertBlock(centred);
  c.insertText(ToQString(a->Second));
}

// Must follow each change of index_. With 3 entries, index 0 enables only forward and index 2 only
// back; an empty list (-1 against a last index of -1) disables both.
void TDoYouKnowDialog::UpdateButtons() {
  LeftSpeedButton->setEnabled(index_ > 0);
  RightSpeedButton->setEnabled(index_ < list_.Count() - 1);
}

void TDoYouKnowDialog::OnPreviosAphorizm() {
  if (index_ > 0 && index_ < list_.Count()) {
    --index_;
    ShowAphorizm();
    UpdateButtons();
  }
}

void TDoYouKnowDialog::OnNextAphorizm() {
  // Stops at the last entry without wrapping round; the lower bound keeps -1, nothing shown, from
  // stepping to 0.
  if (index_ >= 0 && index_ < list_.Count() - 1) {
    ++index_;
    ShowAphorizm();
    UpdateButtons();
  }
}

void TDoYouKnowDialog::OnChangeStartUpFlag() {
  IniFile(iniFile_).WriteBool(kSection, kKey, ShowOnStartCheckBox->isChecked());
}

void ShowDoYouKnowDialog(QWidget* owner, bool atStart, const TAphorizmsList& list,
                         const std::filesystem::path& iniFile) {
  // A call with atStart false skips the setting, so the dialog can still be opened after the user
  // turned it off.
  if (atStart && !ReadDoYouKnowFlag(iniFile)) return;
  // On the heap: an owner destroyed while the dialog runs takes the dialog with it.
  QPointer<TDoYouKnowDialog> dialog = new TDoYouKnowDialog(owner, list, iniFile);
  dialog->exec();
  // The QPointer is null if the owner already destroyed the dialog during exec, and deleting null
  // does nothing.
  delete dialog.data();
}

void ShowDoYouKnowDialog(QWidget* owner, bool atStart) {
  ShowDoYouKnowDialog(owner, atStart, AphorizmsList, ProgramFolder() + "Zarnok.ini");
}
