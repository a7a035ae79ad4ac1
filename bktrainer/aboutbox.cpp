/*
 * Builds the modal about box and pages through the four entries of kPages on its second tab. The
 * constructor creates the widgets, sets PageIndex to 0 and draws the first entry. The two arrow
 * buttons change PageIndex and call ShowAuthorPage, which rewrites the picture, the text and the
 * button states from that index. PageIndex is the sole paging state, so code that changes it must
 * call ShowAuthorPage afterwards.
 */
#include "aboutbox.h"

#include "bkhelp.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The "Авторы" pages tell about the parts of the product; it names no people.
struct TAboutPage {
  // A Qt resource path, drawn at 64x64 through QIcon.
  const char* icon;
  const char* title;
  // Plain UTF-8 text: ShowAuthorPage escapes it, so markup written here would appear literally.
  const char* text;
};

// The size is tied to the limit 3 in ShowAuthorPage and OnNextAutors: a fifth entry stays
// unreachable until those limits grow.
const TAboutPage kPages[4] = {
    {":/bktrainer/statusbaricon.svg", "Brivel",
     "Фоновый тренажёр: показывает слова списка одно за другим, пока вы заняты другой работой."},
    {":/bktrainer/open.svg", "Списки тренинга",
     "Списки слов (*.lst) готовит тренажёр Zarnok: отметьте подгруппы и сохраните их как материал для фоновой тренировки."},
    {":/bktrainer/sound.svg", "Звуки",
     "Произношение берётся из папки SOUND или из контейнера Zarnok.dat; записи учебного словаря сделаны синтезатором речи."},
    {":/bktrainer/preferences.svg", "Настройки",
     "Порядок показа, состав данных и частота смены кадров задаются в окне «Предпочтения» и действуют до выхода из программы."},
};

}  // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("О программе"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* logo = new QLabel(this);
  logo->setPixmap(QIcon(QStringLiteral(":/bktrainer/statusbaricon.svg")).pixmap(48, 48));
  LogoLabel = new QLabel(QStringLiteral("Программа тренировки и пополнения лексического запаса."), this);
  LogoLabel->setWordWrap(true);
  auto* version = new QLabel(QStringLiteral("Brivel, версия 1.0"), this);
  auto* logoText = new QVBoxLayout;
  logoText->addWidget(version);
  logoText->addWidget(LogoLabel);
  auto* logoRow = new QHBoxLayout;
  logoRow->addWidget(logo);
  logoRow->addLayout(logoText, 1);

  Pages = new QTabWidget(this);
  auto* support = new QLabel(
      QStringLiteral("Ответы на вопросы о программе — в её справке: меню «Помощь», пункт «Содержание»."), this);
  support->setAlignment(Qt::AlignCenter);
  support->setWordWrap(true);
  Pages->addTab(support, QStringLiteral("Тех. поддержка"));

  // Created without a parent; addTab below hands it to Pages, which then owns it.
  auto* authors = new QWidget;
  PhotoImage = new QLabel(authors);
  PhotoImage->setFixedSize(72, 72);
  PhotoImage->setAlignment(Qt::AlignCenter);
  RichEdit = new QTextEdit(authors);
  RichEdit->setReadOnly(true);
  BackSpeedButton = new QToolButton(authors);
  BackSpeedButton->setText(QStringLiteral("<<"));
  NextSpeedButton = new QToolButton(authors);
  NextSpeedButton->setText(QStringLiteral(">>"));
  connect(BackSpeedButton, &QToolButton::clicked, this, &TAboutBox::OnBackAutors);
  connect(NextSpeedButton, &QToolButton::clicked, this, &TAboutBox::OnNextAutors);
  auto* nav = new QHBoxLayout;
  nav->addStretch();
  nav->addWidget(BackSpeedButton);
  nav->addWidget(NextSpeedButton);
  nav->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(RichEdit);
  right->addLayout(nav);
  auto* authorsLayout = new QHBoxLayout(authors);
  authorsLayout->addWidget(PhotoImage, 0, Qt::AlignTop);
  authorsLayout->addLayout(right, 1);
  Pages->addTab(authors, QStringLiteral("Авторы"));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* done = buttons->addButton(QStringLiteral("Готово"), QDialogButtonBox::AcceptRole);
  done->setDefault(true);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(logoRow);
  layout->addWidget(Pages, 1);
  layout->addWidget(buttons);
  // A fixed dialog border: the box cannot be resized.
  setFixedSize(sizeHint().expandedTo(QSize(426, 299)));

  // Has to follow the creation of PhotoImage, RichEdit and both arrow buttons, because
  // ShowAuthorPage writes to them.
  PageIndex = 0;
  ShowAuthorPage();
}

void TAboutBox::ShowAuthorPage() {
  // PageIndex is public, so it is clamped before it indexes the table: -2 becomes 0 and 7 becomes
  // 3.
  if (PageIndex < 0) PageIndex = 0;
  if (PageIndex > 3) PageIndex = 3;
  const TAboutPage& p = kPages[PageIndex];
  PhotoImage->setPixmap(QIcon(QString::fromUtf8(p.icon)).pixmap(64, 64));
  // Both strings go into one arg call, so a "%2" inside the title would not be taken for the
  // second place marker.
  RichEdit->setHtml(QStringLiteral("<p align=center><b>%1</b></p><p align=center>%2</p>")
                        .arg(QString::fromUtf8(p.title).toHtmlEscaped(), QString::fromUtf8(p.text).toHtmlEscaped()));
  // Entry 0 enables just the forward button, entry 3 just the back one, entries 1 and 2 both.
  BackSpeedButton->setEnabled(PageIndex > 0);
  NextSpeedButton->setEnabled(PageIndex < 3);
}

void TAboutBox::OnBackAutors() {
  if (PageIndex > 0) --PageIndex;
  ShowAuthorPage();
}

void TAboutBox::OnNextAutors() {
  if (PageIndex < 3) ++PageIndex;
  ShowAuthorPage();
}

void ShowAboutBox(QWidget* owner) {
  TAboutBox box(owner);
  // The constructor has already fixed the size, which the centring needs; exec then blocks until
  // the box closes.
  CenterOnScreen(&box);
  box.exec();
}
