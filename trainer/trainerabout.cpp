/*
 * Builds a fixed-size box with a logo row and three tabs, one of which steps through a constant
 * table of pages. The step buttons only change PageIndex; ShowAuthorPage brings it into range,
 * shows that entry and sets the buttons to match. The closing button and Esc both end through
 * reject().
 */
#include "trainerabout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "captioned.h"
#include "cp1251.h"

namespace {

// The button and Esc share this result, and ShowAboutBox ignores it.
constexpr int kResultDone = 2;

// The "Авторы" pages tell about the parts of the product; it names no people.
struct TAboutPage {
  QStyle::StandardPixmap picture;
  const char* title;
  const char* text;
};

// The size is fixed by kPageCount, so the two must change together: surplus entries do not
// compile, while missing ones would be zero-filled and show as blank pages.
const TAboutPage kPages[TAboutBox::kPageCount] = {
    {QStyle::SP_DesktopIcon, "Zarnok",
     "Тренажёр словарного запаса: словари по разделам, группам и подгруппам, произношение слов и тренировки "
     "по карточкам в обоих направлениях."},
    {QStyle::SP_FileDialogDetailedView, "Словари и задания",
     "Словари можно редактировать, дополнять из текстовых файлов и делить на задания со своими настройками "
     "тренировки."},
    {QStyle::SP_MediaVolume, "Звуки",
     "Произношение берётся из папки SOUND или из контейнера Zarnok.dat; записи учебного словаря сделаны "
     "синтезатором речи."},
    {QStyle::SP_ComputerIcon, "Brivel",
     "Фоновый тренажёр показывает слова выбранных подгрупп одно за другим, пока вы заняты другой работой."},
};

const char* const kLogoText = "Zarnok, версия 1.0\nТренажёр для пополнения словарного запаса.";
const char* const kSupportText =
    "Ответы на вопросы о программе — в её справке: меню «Помощь», пункт «Содержание».";
const char* const kLiteratureHeading = "При создании базового комплекса были использованы следующие материалы:";
// Ends up in a memo that receives cp1251, so it should keep to characters which that code page
// has.
const char* const kLiteratureText =
    "учебный русско-английский словарь, составленный для этой программы; транскрипции записаны знаками SAMPA, "
    "записи произношения сделаны синтезатором речи espeak-ng.";

}  // namespace

// Creates the tabs and the layout first, fixes the size from them, and fills in the logo,
// literature and page texts last.
TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("О программе"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  // The logo panel.
  LogoImage = new QLabel(this);
  LogoImage->setObjectName(QStringLiteral("LogoImage"));
  const QIcon appIcon = QApplication::windowIcon();
  // Falls back to a standard icon of the style when the application has set no window icon.
  LogoImage->setPixmap((appIcon.isNull() ? style()->standardIcon(QStyle::SP_DesktopIcon) : appIcon).pixmap(48, 48));
  LogoLabel = new QLabel(this);
  LogoLabel->setObjectName(QStringLiteral("LogoLabel"));
  LogoLabel->setWordWrap(true);
  auto* logoRow = new QHBoxLayout;
  logoRow->addWidget(LogoImage);
  logoRow->addWidget(LogoLabel, 1);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  SupportLabel = new QLabel(QString::fromUtf8(kSupportText), PageControl);
  SupportLabel->setAlignment(Qt::AlignCenter);
  SupportLabel->setWordWrap(true);
  PageControl->addTab(SupportLabel, QStringLiteral("Тех. поддержка"));

  auto* authors = new QWidget(PageControl);
  PhotoImage = new QLabel(authors);
  PhotoImage->setObjectName(QStringLiteral("PhotoImage"));
  PhotoImage->setFixedSize(72, 72);
  PhotoImage->setAlignment(Qt::AlignCenter);
  AuthorRichEdit = new QTextEdit(authors);
  AuthorRichEdit->setObjectName(QStringLiteral("AuthorRichEdit"));
  AuthorRichEdit->setReadOnly(true);
  BackSpeedButton = new QToolButton(authors);
  BackSpeedButton->setText(QStringLiteral("<<"));
  NextSpeedButton = new QToolButton(authors);
  NextSpeedButton->setText(QStringLiteral(">>"));
  connect(BackSpeedButton, &QToolButton::clicked, this, &TAboutBox::OnBackAutors);
  connect(NextSpeedButton, &QToolButton::clicked, this, &TAboutBox::OnNextAutors);
  auto* steps = new QHBoxLayout;
  steps->addStretch();
  steps->addWidget(BackSpeedButton);
  steps->addWidget(NextSpeedButton);
  steps->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(AuthorRichEdit, 1);
  right->addLayout(steps);
  auto* authorsLayout = new QHBoxLayout(authors);
  authorsLayout->addWidget(PhotoImage, 0, Qt::AlignTop);
  authorsLayout->addLayout(right, 1);
  PageControl->addTab(authors, QStringLiteral("Авторы"));

  LiteratureMemo = new TZephMemo(PageControl);
  LiteratureMemo->setObjectName(QStringLiteral("LiteratureMemo"));
  LiteratureMemo->setReadOnly(true);
  PageControl->addTab(LiteratureMemo, QStringLiteral("Литература"));

  OkBitBtn = new QPushButton(QStringLiteral("Готово"), this);
  OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
  OkBitBtn->setDefault(true);
  // Goes to reject() rather than accept(), so the button ends the box in the same way as Esc.
  connect(OkBitBtn, &QPushButton::clicked, this, &TAboutBox::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBitBtn);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(logoRow);
  layout->addWidget(PageControl, 1);
  layout->addLayout(buttons);
  // Takes the larger value in each direction: a minimum hint of 500 by 300 gives 500 by 340. It
  // has to follow the layout, from which the hint is computed.
  setFixedSize(QSize(460, 340).expandedTo(minimumSizeHint()));

  LogoLabel->setText(QString::fromUtf8(kLogoText));
  // The heading and the text are joined as UTF-8 and converted together; the line break puts them
  // in separate lines of the memo.
  LiteratureMemo->SetText(cp1251::FromUtf8(std::string(kLiteratureHeading) + "\r\n" + kLiteratureText));
  // Set before the call, because ShowAuthorPage reads it.
  PageIndex = 0;
  ShowAuthorPage();
  PageControl->setCurrentIndex(0);
}

void TAboutBox::ShowAuthorPage() {
  // Keeps the table access in range and lets the step handlers change the index unchecked: -1
  // becomes 0, and kPageCount becomes the last page.
  PageIndex = std::clamp(PageIndex, 0, kPageCount - 1);
  const TAboutPage& page = kPages[PageIndex];
  PhotoImage->setPixmap(style()->standardIcon(page.picture).pixmap(64, 64));
  // Title and text are escaped so that characters such as < or & appear as written. Passing both
  // to one arg() call fills the two places in a single pass, so a "%2" inside the title would not
  // be replaced.
  AuthorRichEdit->setHtml(QStringLiteral("<p align=center><b>%1</b></p><p align=center>%2</p>")
                              .arg(QString::fromUtf8(page.title).toHtmlEscaped(),
                                   QString::fromUtf8(page.text).toHtmlEscaped()));
  // On the first page only stepping forward is possible, on the last only stepping back.
  BackSpeedButton->setEnabled(PageIndex > 0);
  NextSpeedButton->setEnabled(PageIndex < kPageCount - 1);
}

// Steps without a check of its own; the clamp in ShowAuthorPage catches a step before the first
// page.
void TAboutBox::OnBackAutors() {
  --PageIndex;
  ShowAuthorPage();
}

void TAboutBox::OnNextAutors() {
  ++PageIndex;
  ShowAuthorPage();
}

// Overridden so that Esc gives kResultDone instead of QDialog's own 0.
void TAboutBox::reject() { done(kResultDone); }

// exec() blocks until the box is closed, so it can live on the stack.
void ShowAboutBox(QWidget* owner) {
  TAboutBox box(owner);
  box.exec();
}
