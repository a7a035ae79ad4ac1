/*
 * Edits the preferences on a private copy, which reaches the global record only when the dialog is
 * accepted. The constructor builds the tabbed pages, then takes the copy and loads it into the
 * controls, so every control must exist by then. Font and colour rows enter binding tables as they
 * are built; loading and the change buttons find their widgets through these tables. OK reads the
 * controls back into the copy, the print page first because its input can be refused. The runner
 * then replaces the global record except for a byte range the dialog does not own.
 */
#include "prefdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <tuple>

#include "colors.h"
#include "cp1251.h"
#include "folders.h"
#include "fontspec_qt.h"
#include "help.h"
#include "messages.h"
#include "qtext.h"
#include "spinedit.h"
#include "zephlabel.h"
#include "trainerhelp.h"

namespace {

constexpr int kPreferanceHelpContext = 4;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A function-local static is made at first use, so a chooser can be installed at any point of
// start-up. All dialogs share it, and while it is empty Qt's own dialog is used.
TPreferanceFontChooser& FontChooser() {
  static TPreferanceFontChooser chooser;
  return chooser;
}

TPreferanceColorChooser& ColorChooser() {
  static TPreferanceColorChooser chooser;
  return chooser;
}

// An installed chooser replaces Qt's dialog altogether and its answer is passed on. On the Qt
// path, cancelling returns false and leaves the font as it was.
bool ChooseFont(QWidget* owner, FontSpec& font) {
  if (FontChooser()) return FontChooser()(owner, font);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, ToQFont(font), owner);
  if (!ok) return false;
  font = FromQFont(chosen, font);
  return true;
}

bool ChooseColor(QWidget* owner, TColor& color) {
  if (ColorChooser()) return ColorChooser()(owner, color);
  const QColor chosen = QColorDialog::getColor(toQColor(color), owner);
  // QColorDialog reports cancelling through an invalid colour, so this is tested before the
  // caller's colour is overwritten.
  if (!chosen.isValid()) return false;
  color = fromQColor(chosen);
  return true;
}

// Face name, a blank and the size in points.
QString FontCaption(const FontSpec& font) { return ToQString(font.Name) + QLatin1Char(' ') + QString::number(font.Size()); }

// The locale's decimal separator, never a group separator.
QLocale MeasureLocale() {
  // FormatMeasure and ParseMeasure share this locale, so text written by one can be read by the
  // other. With a decimal point 1234.5 is written as 1234.50, and typing 1,234.50 is refused
  // because of the group separator.
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return locale;
}

// Fixed notation with two decimals; numbers of more than ten digits before
// the separator go to scientific notation.
QString FormatMeasure(float v) {
  // 2.5 gives 2.50, or 2,50 where the locale has a decimal comma; 1e10, the first number with
  // eleven digits, gives 1.000000000E+10.
  const double d = v;
  if (std::fabs(d) >= 1e10) return MeasureLocale().toString(d, 'E', 9);
  return MeasureLocale().toString(d, 'f', 2);
}

// Every character of code 32 or below off both ends.
QString TrimText(const QString& s) {
  // The range is half-open, from b up to but not including e. For a string of blanks b reaches e,
  // the second loop does nothing and the result is empty, which ParseMeasure then refuses.
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 32) ++b;
  while (e > b && s[e - 1].unicode() <= 32) --e;
  return s.mid(b, e - b);
}

// A measure must be a finite number that a Single can hold.
bool ParseMeasure(const QString& text, float& value) {
  bool ok = false;
  const double d = MeasureLocale().toDouble(TrimText(text), &ok);
  // The range is checked before the cast, since converting a double beyond the range of float is
  // undefined. The caller's value is written only on success.
  if (!ok || !std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
  value = static_cast<float>(d);
  return true;
}

// Radio group item index: out-of-range values are pulled to the last item.
void SetItemIndex(QButtonGroup* group, int index) {
  // Button ids run from 0 in the order of the items, so the index is used as an id. In a group of
  // three, 7 becomes 2; an index without a button leaves the choice alone.
  const int count = static_cast<int>(group->buttons().size());
  if (index >= count) index = count - 1;
  if (QAbstractButton* b = group->button(index)) b->setChecked(true);
}

QWidget* Page(QTabWidget* tabs, const char* title) {
  // The page is made without a parent because addTab hands it to the tab widget, which then owns
  // it.
  auto* page = new QWidget;
  tabs->addTab(page, U(title));
  return page;
}

QCheckBox* Check(const char* text, QWidget* parent) { return new QCheckBox(U(text), parent); }

}  // namespace

// Applies to every later choice, also in a dialog already open. An empty chooser brings Qt's
// dialog back.
void SetPreferanceFontChooser(TPreferanceFontChooser chooser) { FontChooser() = std::move(chooser); }
void SetPreferanceColorChooser(TPreferanceColorChooser chooser) { ColorChooser() = std::move(chooser); }

// ---- panel ----

TPreferancePanel::TPreferancePanel(QWidget* parent) : QLabel(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setAlignment(Qt::AlignCenter);
  // Without this the label would not paint the palette's Window colour, and SetPanelColor would
  // have no visible effect.
  setAutoFillBackground(true);
  setMinimumHeight(24);
  SetPanelColor(clBtnFace);
}

// The panel stores the font being edited as well as showing it: the Save methods take it back from
// here, not from the caption. A QFont carries no colour, so the text colour goes through the
// palette.
void TPreferancePanel::SetPanelFont(const FontSpec& font) {
  font_ = font;
  setFont(ToQFont(font));
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, FontColor(font));
  setPalette(pal);
}

// Kept as a TColor next to the palette entry, so saving need not convert the painted colour back.
void TPreferancePanel::SetPanelColor(TColor color) {
  color_ = color;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, toQColor(color));
  setPalette(pal);
}

void TPreferancePanel::mouseDoubleClickEvent(QMouseEvent* event) {
  // The handler may open a modal chooser, in which case the base class gets the event after that
  // has closed. A panel without a handler, such as a sample, just passes the event on.
  if (OnDblClick) OnDblClick(this);
  QLabel::mouseDoubleClickEvent(event);
}

// ---- construction ----

TPreferanceDialog::TPreferanceDialog(QWidget* owner) : QDialog(owner) {
  BindTrainerHelpKey(this, kPreferanceHelpContext);
  setObjectName(QStringLiteral("PreferanceDialog"));
  setWindowTitle(U("Предпочтения"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  // The pages come first because building them creates the controls and fills fonts_ and colors_,
  // both of which the loading at the end of the constructor relies on.
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  BuildFontsPage();
  BuildTipsPages();
  BuildPrintPages();
  BuildTrainingPages();
  BuildSoundPage();
  PageControl->setCurrentIndex(0);

  // Must be in place before BuildButtons, which adds its row to the dialog's layout.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl);
  BuildButtons();
  resize(480, 400);

  // Comes last: it copies the preferences and writes them into the controls made above.
  OnCreateDialog();
}

// Empties the private copy, so whoever needs the edited values must take them while the dialog
// still exists.
TPreferanceDialog::~TPreferanceDialog() { OnDestroyDialog(); }

// Builds one font row, stores the new widgets through the reference and pointer parameters, and
// records which preference field they edit. The font itself lives in the holder: the sample panel
// if the row has one, otherwise the caption panel.
QWidget* TPreferanceDialog::FontRow(TPreferancePanel*& panel, QPushButton*& button, TPreferancePanel** sample,
                                    const QString& buttonText, FontSpec TPreferances::*field,
                                    bool sampleBeside) {
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  panel = new TPreferancePanel(row);
  button = new QPushButton(buttonText, row);
  h->addWidget(panel, 1);
  h->addWidget(button);
  TPreferancePanel* holder = panel;
  if (sample) {
    *sample = new TPreferancePanel(row);
    (*sample)->setText(QStringLiteral("Example"));
    holder = *sample;
    // A sample that is not placed beside the button is left for the caller to lay out, as
    // BuildFontsPage does.
    if (sampleBeside) h->addWidget(holder, 1);
  }
  panel->OnDblClick = [this](QObject* s) { OnChangeFont(s); };
  // The parameter is a reference to the dialog's member, but the capture copies the pointer, so
  // the handler does not depend on the reference after this call.
  connect(button, &QPushButton::clicked, this, [this, button] { OnChangeFont(button); });
  // Field is a pointer to member, not an address in a record, so the binding can be applied to
  // copy_ whenever it is loaded.
  fonts_.push_back({button, panel, holder, field});
  return row;
}

// The colour counterpart of FontRow. The panel shows the colour as its background and holds it
// too, so no separate sample is needed.
QWidget* TPreferanceDialog::ColorRow(TPreferancePanel*& panel, QPushButton*& button, TColor TPreferances::*field) {
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  panel = new TPreferancePanel(row);
  button = new QPushButton(QStringLiteral("<"), row);
  h->addWidget(panel, 1);
  h->addWidget(button);
  panel->OnDblClick = [this](QObject* s) { OnChangeColor(s); };
  connect(button, &QPushButton::clicked, this, [this, button] { OnChangeColor(button); });
  // LoadTipsPage and SaveTipsPage walk through all of colors_, so a row added here is loaded and
  // saved without further code.
  colors_.push_back({button, panel, field});
  return row;
}

void TPreferanceDialog::BuildFontsPage() {
  QWidget* page = Page(PageControl, "Шрифты");
  auto* v = new QVBoxLayout(page);
  const QString change = U("Изменить...");
  v->addWidget(new QLabel(U("Шрифт входного языка:")));
  v->addWidget(FontRow(InputFontPanel, InputFontBitBtn, &InputFontSamplePanel, change, &TPreferances::InputFont));
  v->addWidget(new QLabel(U("Пример строки входного языка:")));
  // FontRow has to run first, since it creates this sample. Adding it here moves it out of the
  // button's row into a line of its own, with the full width of the page.
  v->addWidget(InputFontSamplePanel);
  v->addWidget(new QLabel(U("Шрифт выходного языка:")));
  v->addWidget(FontRow(OutputFontPanel, OutputFontBitBtn, &OutputFontSamplePanel, change, &TPreferances::OutputFont));
  v->addWidget(new QLabel(U("Пример строки выходного языка:")));
  v->addWidget(OutputFontSamplePanel);
  v->addStretch();
  InputFontPanel->setObjectName(QStringLiteral("InputFontPanel"));
  InputFontBitBtn->setObjectName(QStringLiteral("InputFontBitBtn"));
  InputFontSamplePanel->setObjectName(QStringLiteral("InputFontSamplePanel"));
  OutputFontPanel->setObjectName(QStringLiteral("OutputFontPanel"));
  OutputFontBitBtn->setObjectName(QStringLiteral("OutputFontBitBtn"));
  OutputFontSamplePanel->setObjectName(QStringLiteral("OutputFontSamplePanel"));
}

void TPreferanceDialog::BuildTipsPages() {
  QWidget* page = Page(PageControl, "Подсказки");
  TipsPageControl = new QTabWidget(page);
  (new QVBoxLayout(page))->addWidget(TipsPageControl);

  // Describes one of the two tip tabs. It holds addresses of the dialog's widget pointers, not the
  // pointers themselves, because the widgets do not exist until the loop below makes them.
  struct Side {
    const char* title;
    QCheckBox** first;
    const char* firstText;
    QCheckBox** second;
    TPreferancePanel** trPanel;
    QPushButton** trBtn;
    TPreferancePanel** trSample;
    FontSpec TPreferances::*trField;
    TPreferancePanel** tsPanel;
    QPushButton** tsBtn;
    TPreferancePanel** tsSample;
    FontSpec TPreferances::*tsField;
    TPreferancePanel** colPanel;
    QPushButton** colBtn;
    TColor TPreferances::*colField;
  };
  const Side sides[] = {
      {"Входной язык", &InputTipsTranslationChkBox, "Перевод", &InputTipsTranscriptionChkBox,
       &InputTipsTranslationFontPanel, &InputTipsTranslationFontBtn, &InputTipsTranslationSamplePanel,
       &TPreferances::InputTipsTranslationFont, &InputTipsTranscriptionFontPanel, &InputTipsTranscriptionFontBtn,
       &InputTipsTranscriptionSamplePanel, &TPreferances::InputTipsTranscriptionFont, &InputTipsColorPanel,
       &InputTipsColorBtn, &TPreferances::InputTipsColor},
      {"Выходной язык", &ShowKeyWordInOutputTipsCheckBox, "Входное слово", &ShowTranscriptionInOutputTipsCheckBox,
       &OutputTipsTranslationFontPanel, &OutputTipsTranslationFontBtn, &OutputTipsTranslationSamplePanel,
       &TPreferances::OutputTipsTranslationFont, &OutputTipsTranscriptionFontPanel, &OutputTipsTranscriptionFontBtn,
       &OutputTipsTranscriptionSamplePanel, &TPreferances::OutputTipsTranscriptionFont, &OutputTipsColorPanel,
       &OutputTipsColorBtn, &TPreferances::OutputTipsColor},
  };
  // Each pass creates the widgets of one side and stores them in the dialog's members through the
  // table. The first check box differs: the translation on the input side, the input word on the
  // output side.
  for (const Side& s : sides) {
    QWidget* side = Page(TipsPageControl, s.title);
    auto* v = new QVBoxLayout(side);
    v->addWidget(new QLabel(U("Показывать в подсказках:")));
    auto* checks = new QHBoxLayout;
    *s.first = Check(s.firstText, side);
    *s.second = Check("Транскрипцию", side);
    checks->addWidget(*s.first);
    checks->addWidget(*s.second);
    checks->addStretch();
    v->addLayout(checks);
    v->addWidget(new QLabel(U("Шрифт перевода:")));
    // The panel and button are passed as references to the dialog's members, the sample as a
    // pointer to one. The final true puts the sample in the same row, unlike on the fonts page.
    v->addWidget(FontRow(*s.trPanel, *s.trBtn, s.trSample, QStringLiteral("<"), s.trField, true));
    v->addWidget(new QLabel(U("Шрифт транскрипции:")));
    v->addWidget(FontRow(*s.tsPanel, *s.tsBtn, s.tsSample, QStringLiteral("<"), s.tsField, true));
    v->addWidget(new QLabel(U("Цвет окна подсказки:")));
    v->addWidget(ColorRow(*s.colPanel, *s.colBtn, s.colField));
    v->addStretch();
  }
  InputTipsTranslationChkBox->setObjectName(QStringLiteral("InputTipsTranslationChkBox"));
  InputTipsTranscriptionChkBox->setObjectName(QStringLiteral("InputTipsTranscriptionChkBox"));
  InputTipsTranslationFontPanel->setObjectName(QStringLiteral("InputTipsTranslationFontPanel"));
  InputTipsTranscriptionFontPanel->setObjectName(QStringLiteral("InputTipsTranscriptionFontPanel"));
  InputTipsColorPanel->setObjectName(QStringLiteral("InputTipsColorPanel"));
  ShowKeyWordInOutputTipsCheckBox->setObjectName(QStringLiteral("ShowKeyWordInOutputTipsCheckBox"));
  ShowTranscriptionInOutputTipsCheckBox->setObjectName(QStringLiteral("ShowTranscriptionInOutputTipsCheckBox"));
  OutputTipsTranslationFontPanel->setObjectName(QStringLiteral("OutputTipsTranslationFontPanel"));
  OutputTipsTranscriptionFontPanel->setObjectName(QStringLiteral("OutputTipsTranscriptionFontPanel"));
  OutputTipsColorPanel->setObjectName(QStringLiteral("OutputTipsColorPanel"));
}

void TPreferanceDialog::BuildPrintPages() {
  QWidget* page = Page(PageControl, "Печать");
  PrintPageControl = new QTabWidget(page);
  (new QVBoxLayout(page))->addWidget(PrintPageControl);

  QWidget* sizes = Page(PrintPageControl, "Размеры");
  auto* sv = new QVBoxLayout(sizes);
  // Makes a titled box with one labelled edit per row, in the order given, and stores each edit in
  // its member. The dialog filters the events of each edit, which is how CheckFloatInput gets to
  // see typed characters.
  auto measureGroup = [&](const char* title, std::initializer_list<std::pair<QLineEdit**, const char*>> edits) {
    auto* g = new QGroupBox(U(title), sizes);
    auto* grid = new QGridLayout(g);
    int row = 0;
    for (const auto& [edit, label] : edits) {
      *edit = new QLineEdit(g);
      (*edit)->installEventFilter(this);
      grid->addWidget(new QLabel(U(label), g), row, 0);
      grid->addWidget(*edit, row, 1);
      ++row;
    }
    sv->addWidget(g);
  };
  measureGroup(" Поля (см) ", {{&LeftFiledValueEdit, "Левое поле:"},
                               {&RightFiledValueEdit, "Правое поле:"},
                               {&TopFiledValueEdit, "Верхний отступ:"},
                               {&BottomFiledValueEdit, "Нижний отступ:"}});
  measureGroup(" Размер ячейки (см) ", {{&CellWidthEdit, "Ширина ячейки:"}, {&CellHeightEdit, "Высота ячейки:"}});
  auto* set = new QGroupBox(U(" Набор данных "), sizes);
  auto* setLayout = new QGridLayout(set);
  // These four boxes become bits 1, 2, 4 and 8 of PrintFlags, and at least one must be checked for
  // OK to succeed.
  PrnCaptionChkBox = Check("Заголовок", set);
  PrnInputWordChkBox = Check("Входное слово", set);
  PrnOutputWordChkBox = Check("Выходное слово", set);
  PrnTranscriptionChkBox = Check("Транскрипция", set);
  setLayout->addWidget(PrnCaptionChkBox, 0, 0);
  setLayout->addWidget(PrnInputWordChkBox, 0, 1);
  setLayout->addWidget(PrnOutputWordChkBox, 1, 0);
  setLayout->addWidget(PrnTranscriptionChkBox, 1, 1);
  sv->addWidget(set);
  sv->addStretch();
  LeftFiledValueEdit->setObjectName(QStringLiteral("LeftFiledValueEdit"));
  RightFiledValueEdit->setObjectName(QStringLiteral("RightFiledValueEdit"));
  TopFiledValueEdit->setObjectName(QStringLiteral("TopFiledValueEdit"));
  BottomFiledValueEdit->setObjectName(QStringLiteral("BottomFiledValueEdit"));
  CellWidthEdit->setObjectName(QStringLiteral("CellWidthEdit"));
  CellHeightEdit->setObjectName(QStringLiteral("CellHeightEdit"));

  QWidget* fonts = Page(PrintPageControl, "Шрифты для печати");
  auto* fv = new QVBoxLayout(fonts);
  const QString change = U("Изменить...");
  const std::tuple<const char*, TPreferancePanel**, QPushButton**, FontSpec TPreferances::*, const char*> rows[] = {
      {"Заголовок:", &PrnTitleFontPanel, &PrnTitleFontBtn, &TPreferances::PrnTitleFont, "PrnTitleFontPanel"},
      {"Ключевое слово:", &PrnKeyWordFontPanel, &PrnKeyWordFontBtn, &TPreferances::PrnKeyWordFont,
       "PrnKeyWordFontPanel"},
      {"Перевод:", &PrnTranslateFontPanel, &PrnTranslateFontBtn, &TPreferances::PrnTranslateFont,
       "PrnTranslateFontPanel"},
      {"Транскрипция:", &PrnTranscriptionFontPanel, &PrnTranscriptionFontBtn, &TPreferances::PrnTranscriptionFont,
       "PrnTranscriptionFontPanel"},
  };
  // The print fonts have no sample, so each caption panel is its own holder and shows its name and
  // size in the font it describes.
  for (const auto& [label, panel, button, field, name] : rows) {
    fv->addWidget(new QLabel(U(label)));
    fv->addWidget(FontRow(*panel, *button, nullptr, change, field));
    (*panel)->setObjectName(QString::fromLatin1(name));
  }
  fv->addStretch();
}

void TPreferanceDialog::BuildTrainingPages() {
  QWidget* page = Page(PageControl, "Тренинг");
  TrainingPageControl = new QTabWidget(page);
  (new QVBoxLayout(page))->addWidget(TrainingPageControl);

  QWidget* limits = Page(TrainingPageControl, "Ограничения");
  auto* lv = new QVBoxLayout(limits);
  auto* timeRow = new QHBoxLayout;
  TimeLimitLabel = new TZephLabel(limits);
  // TZephLabel takes CP1251 text, so the literal is converted here, while the plain Qt labels get
  // a QString.
  TimeLimitLabel->SetCaption(cp1251::FromUtf8("Ограничения по времени:"));
  TimeLimitSpinEdit = new TSpinEdit(limits);
  TimeLimitSpinEdit->setObjectName(QStringLiteral("TimeLimitSpinEdit"));
  // The lower bound of 0 is a real setting: it stands for no time limit, as the label below tells
  // the user.
  TimeLimitSpinEdit->setRange(0, 100000);
  timeRow->addWidget(TimeLimitLabel);
  timeRow->addWidget(TimeLimitSpinEdit);
  timeRow->addWidget(new QLabel(U("(мин)"), limits));
  timeRow->addStretch();
  lv->addLayout(timeRow);
  NoTimeLimitLabel = new TZephLabel(limits);
  NoTimeLimitLabel->SetCaption(cp1251::FromUtf8("0 - без ограничения по времени"));
  lv->addWidget(NoTimeLimitLabel);
  CheckOnChangingBlockChkBox = Check("Контроль при переходе с блока на блок", limits);
  RandomSortInBlockChkBox = Check("Случайный порядок слов внутри блока", limits);
  CheckAfterAnswerChkBox = Check("Контроль после каждого ответа", limits);
  CheckByUserReqwestChkBox = Check("Контроль по требованию пользователя", limits);
  NoPreviosButtonChkBox = Check("Возврат назад запрещен", limits);
  KeepFiledLinkChkBox = Check("Жесткая связь Слово->Перевод->Комментарий", limits);
  for (QCheckBox* b : {CheckOnChangingBlockChkBox, RandomSortInBlockChkBox, CheckAfterAnswerChkBox,
                       CheckByUserReqwestChkBox, NoPreviosButtonChkBox, KeepFiledLinkChkBox})
    lv->addWidget(b);
  lv->addStretch();

  QWidget* level = Page(TrainingPageControl, "Уровень");
  auto* vv = new QVBoxLayout(level);
  // Ids follow the order of the items from 0 and are the very numbers stored in TrainingTips and
  // TrainLevel. Reordering or inserting an item would change the meaning of settings already
  // saved.
  auto radioGroup = [&](const char* title, std::initializer_list<const char*> items, QButtonGroup*& group) {
    auto* box = new QGroupBox(U(title), level);
    auto* bl = new QVBoxLayout(box);
    // The box owns the group and its buttons. The group is handed out by reference because loading
    // and saving address the buttons through it.
    group = new QButtonGroup(box);
    int id = 0;
    for (const char* item : items) {
      auto* b = new QRadioButton(U(item), box);
      group->addButton(b, id++);
      bl->addWidget(b);
    }
    vv->addWidget(box);
    return box;
  };
  TrainingTipsRGrp = radioGroup(" Подсказки ", {"Сжимающийся список", "Список", "Без подсказок"}, TrainingTipsItems);
  TrainLevelRGrp = radioGroup(" Стадия обучения ", {"Начальный ", "Совершенствующийся"}, TrainLevelItems);
  // Hidden from the user but still loaded and saved, so the stored level passes through the
  // dialog, pulled into the range of the two items.
  TrainLevelRGrp->setVisible(false);
  vv->addStretch();
}

void TPreferanceDialog::BuildSoundPage() {
  QWidget* page = Page(PageControl, "Звук");
  auto* tabs = new QTabWidget(page);
  (new QVBoxLayout(page))->addWidget(tabs);
  QWidget* general = Page(tabs, "Общие");
  auto* gv = new QVBoxLayout(general);
  auto* group = new QGroupBox(U(" Использовать звук "), general);
  auto* l = new QVBoxLayout(group);
  SoundToTipsChkBox = Check("При показе подсказок", group);
  SoundToRightMouseChkBox = Check("По нажатию правой кнопки мыши", group);
  SoundToTreningChkBox = Check("Как подсказка при тренинге", group);
  for (QCheckBox* b : {SoundToTipsChkBox, SoundToRightMouseChkBox, SoundToTreningChkBox}) l->addWidget(b);
  gv->addWidget(group);
  gv->addStretch();
}

void TPreferanceDialog::BuildButtons() {
  auto* row = new QHBoxLayout;
  OkBitBtn = new QPushButton(U("Да"), this);
  OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
  OkBitBtn->setDefault(true);
  CancelBitBtn = new QPushButton(U("Отмена"), this);
  CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
  HelpBitBtn = new QPushButton(U("Помощь"), this);
  HelpBitBtn->setObjectName(QStringLiteral("HelpBitBtn"));
  DefaultBitBtn = new QPushButton(U("Сброс"), this);
  DefaultBitBtn->setObjectName(QStringLiteral("DefaultBitBtn"));
  for (QPushButton* b : {OkBitBtn, CancelBitBtn, HelpBitBtn, DefaultBitBtn}) {
    // Push buttons in a dialog are auto-default unless told otherwise. With this off, Enter on one
    // of these four buttons goes to OkBitBtn and not to the one that has the focus.
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  OkBitBtn->setDefault(true);
  connect(OkBitBtn, &QPushButton::clicked, this, &TPreferanceDialog::OnOkButton);
  connect(CancelBitBtn, &QPushButton::clicked, this, &TPreferanceDialog::OnCancelButton);
  connect(HelpBitBtn, &QPushButton::clicked, this, &TPreferanceDialog::OnHelpButtonClick);
  connect(DefaultBitBtn, &QPushButton::clicked, this, &TPreferanceDialog::OnDefaultButton);
  // The cast relies on the constructor having given the dialog a QVBoxLayout before calling this
  // method.
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

// ---- life ----

void TPreferanceDialog::OnCreateDialog() {
  helpContext_ = kPreferanceHelpContext;
  helpFile_ = TrainerHelpFile();
  // From here on the controls are filled from the copy, so the global record stays untouched
  // however the user changes them.
  CopyPreferances(Preferances, copy_);
  LoadFontsPage();
  LoadTipsPage();
  LoadPrintPage();
  LoadTrainingPage();
  LoadSoundPage();
}

void TPreferanceDialog::OnDestroyDialog() { ClearPreferances(copy_); }

// ---- copy to controls ----

void TPreferanceDialog::ShowFont(const FontBinding& b, const FontSpec& font) {
  // The holder shows the font and the panel names it; in a row without a sample both are the same
  // widget. copy_ is not changed here, so the method serves for loading and for a newly chosen
  // font alike.
  b.Holder->SetPanelFont(font);
  b.Panel->setText(FontCaption(font));
}

// Finds the row by comparing pointers to members. A field without a row in fonts_ is passed over
// silently.
void TPreferanceDialog::LoadFont(FontSpec TPreferances::*field) {
  for (const FontBinding& b : fonts_)
    if (b.Field == field) ShowFont(b, copy_.*field);
}

void TPreferanceDialog::LoadFontsPage() {
  LoadFont(&TPreferances::InputFont);
  LoadFont(&TPreferances::OutputFont);
}

void TPreferanceDialog::LoadTipsPage() {
  // Bit 1 is the word and bit 2 the transcription, on both sides. TMainForm::TransListMouseDown
  // tests the same bits, so 3 shows both lines in the tip.
  InputTipsTranslationChkBox->setChecked(copy_.InputTips & 1);
  InputTipsTranscriptionChkBox->setChecked(copy_.InputTips & 2);
  ShowKeyWordInOutputTipsCheckBox->setChecked(copy_.OutputTips & 1);
  ShowTranscriptionInOutputTipsCheckBox->setChecked(copy_.OutputTips & 2);
  LoadFont(&TPreferances::InputTipsTranslationFont);
  LoadFont(&TPreferances::InputTipsTranscriptionFont);
  LoadFont(&TPreferances::OutputTipsTranslationFont);
  LoadFont(&TPreferances::OutputTipsTranscriptionFont);
  // Each colour row knows its own field, so the loop needs no list of names. SaveTipsPage is its
  // mirror image.
  for (const ColorBinding& c : colors_) c.Panel->SetPanelColor(copy_.*(c.Field));
}

void TPreferanceDialog::LoadPrintPage() {
  // Shown with two decimals, and this text is what SavePrintPage reads back: a stored 1.234
  // appears as 1.23 and is saved as 1.23.
  LeftFiledValueEdit->setText(FormatMeasure(copy_.LeftField));
  RightFiledValueEdit->setText(FormatMeasure(copy_.RightField));
  TopFiledValueEdit->setText(FormatMeasure(copy_.TopField));
  BottomFiledValueEdit->setText(FormatMeasure(copy_.BottomField));
  CellWidthEdit->setText(FormatMeasure(copy_.CellWidth));
  CellHeightEdit->setText(FormatMeasure(copy_.CellHeight));
  // One bit per box: 5, for instance, is 1 + 4 and checks the caption and the output word.
  PrnCaptionChkBox->setChecked(copy_.PrintFlags & 1);
  PrnInputWordChkBox->setChecked(copy_.PrintFlags & 2);
  PrnOutputWordChkBox->setChecked(copy_.PrintFlags & 4);
  PrnTranscriptionChkBox->setChecked(copy_.PrintFlags & 8);
  LoadFont(&TPreferances::PrnTitleFont);
  LoadFont(&TPreferances::PrnKeyWordFont);
  LoadFont(&TPreferances::PrnTranslateFont);
  LoadFont(&TPreferances::PrnTranscriptionFont);
}

void TPreferanceDialog::LoadTrainingPage() {
  TimeLimitSpinEdit->SetValue(copy_.TimeLimit);
  CheckOnChangingBlockChkBox->setChecked(copy_.TrainingFlags & CheckOnChangingBlock);
  RandomSortInBlockChkBox->setChecked(copy_.TrainingFlags & RandomSortInBlock);
  CheckAfterAnswerChkBox->setChecked(copy_.TrainingFlags & CheckAfterAnswer);
  CheckByUserReqwestChkBox->setChecked(copy_.TrainingFlags & CheckByUserReqwest);
  NoPreviosButtonChkBox->setChecked(copy_.TrainingFlags & NoPreviosButton);
  KeepFiledLinkChkBox->setChecked(copy_.TrainingFlags & KeepFiledLink);
  // A stored number beyond the last item selects the last one: 9 in TrainingTips selects item 2.
  // Saving then writes back that item's number.
  SetItemIndex(TrainingTipsItems, copy_.TrainingTips);
  SetItemIndex(TrainLevelItems, copy_.TrainLevel);
}

void TPreferanceDialog::LoadSoundPage() {
  // Bits 1 and 2 are those the main window tests before it queues the sound of a tip or plays a
  // word on a right click; bit 4 is for training.
  SoundToTipsChkBox->setChecked(copy_.SoundFlags & 1);
  SoundToRightMouseChkBox->setChecked(copy_.SoundFlags & 2);
  SoundToTreningChkBox->setChecked(copy_.SoundFlags & 4);
}

// ---- controls to copy ----

void TPreferanceDialog::SaveFontsPage(std::string& error) {
  // This page has nothing to refuse, so it reports success by emptying the error. The tips,
  // training and sound pages do the same.
  error.clear();
  // Taken from the sample panels because these are the holders of the two rows; the caption panels
  // beside the buttons carry just the name and size.
  copy_.InputFont = InputFontSamplePanel->PanelFont();
  copy_.OutputFont = OutputFontSamplePanel->PanelFont();
}

void TPreferanceDialog::SaveTipsPage(std::string& error) {
  error.clear();
  copy_.InputTips = (InputTipsTranslationChkBox->isChecked() ? 1 : 0) | (InputTipsTranscriptionChkBox->isChecked() ? 2 : 0);
  copy_.OutputTips =
      (ShowKeyWordInOutputTipsCheckBox->isChecked() ? 1 : 0) | (ShowTranscriptionInOutputTipsCheckBox->isChecked() ? 2 : 0);
  // In the tip rows too the sample is the holder, so the edited font is read from there.
  copy_.InputTipsTranslationFont = InputTipsTranslationSamplePanel->PanelFont();
  copy_.InputTipsTranscriptionFont = InputTipsTranscriptionSamplePanel->PanelFont();
  copy_.OutputTipsTranslationFont = OutputTipsTranslationSamplePanel->PanelFont();
  copy_.OutputTipsTranscriptionFont = OutputTipsTranscriptionSamplePanel->PanelFont();
  for (const ColorBinding& c : colors_) copy_.*(c.Field) = c.Panel->PanelColor();
}

void TPreferanceDialog::SavePrintPage(std::string& error) {
  const std::tuple<QLineEdit*, float TPreferances::*, const char*> measures[] = {
      {LeftFiledValueEdit, &TPreferances::LeftField, "Ошибка определения левого поля печатаемых данных."},
      {RightFiledValueEdit, &TPreferances::RightField, "Ошибка определения правого поля печатаемых данных."},
      {TopFiledValueEdit, &TPreferances::TopField, "Ошибка определения верхнего поля печатаемых данных."},
      {BottomFiledValueEdit, &TPreferances::BottomField, "Ошибка определения нижнего поля печатаемых данных."},
      {CellWidthEdit, &TPreferances::CellWidth, "Ошибка определения ширины ячейки по умолчанию."},
      {CellHeightEdit, &TPreferances::CellHeight, "Ошибка определения высоты ячейки по умолчанию."},
  };
  // The message is set before each edit is read, so a plain return reports the edit that failed.
  // Measures already read stay in copy_, which does no harm to the global record; the next OK
  // reads them all again.
  for (const auto& [edit, field, message] : measures) {
    error = cp1251::FromUtf8(message);
    float value = 0;
    if (!ParseMeasure(edit->text(), value)) return;
    copy_.*field = value;
  }
  copy_.PrintFlags = (PrnCaptionChkBox->isChecked() ? 1 : 0) | (PrnInputWordChkBox->isChecked() ? 2 : 0) |
                     (PrnOutputWordChkBox->isChecked() ? 4 : 0) | (PrnTranscriptionChkBox->isChecked() ? 8 : 0);
  // The same pattern as above: the error stands while the check is made and is emptied only at the
  // very end, when everything has been accepted.
  error = cp1251::FromUtf8("Набор печатаемых данных не может быть пустым.");
  if (copy_.PrintFlags == 0) return;
  // These rows have no sample, so the caption panels themselves hold the fonts.
  copy_.PrnTitleFont = PrnTitleFontPanel->PanelFont();
  copy_.PrnKeyWordFont = PrnKeyWordFontPanel->PanelFont();
  copy_.PrnTranslateFont = PrnTranslateFontPanel->PanelFont();
  copy_.PrnTranscriptionFont = PrnTranscriptionFontPanel->PanelFont();
  error.clear();
}

void TPreferanceDialog::SaveTrainingPage(std::string& error) {
  error.clear();
  copy_.TimeLimit = TimeLimitSpinEdit->Value();
  // Built up from zero, so the saved value has no bits other than those of the six boxes.
  uint8_t flags = 0;
  if (CheckOnChangingBlockChkBox->isChecked()) flags |= CheckOnChangingBlock;
  if (RandomSortInBlockChkBox->isChecked()) flags |= RandomSortInBlock;
  if (CheckAfterAnswerChkBox->isChecked()) flags |= CheckAfterAnswer;
  if (CheckByUserReqwestChkBox->isChecked()) flags |= CheckByUserReqwest;
  if (NoPreviosButtonChkBox->isChecked()) flags |= NoPreviosButton;
  if (KeepFiledLinkChkBox->isChecked()) flags |= KeepFiledLink;
  copy_.TrainingFlags = flags;
  // The checked id is the item's position, as numbered in radioGroup, and fits the byte that
  // stores it.
  copy_.TrainingTips = static_cast<uint8_t>(TrainingTipsItems->checkedId());
  copy_.TrainLevel = static_cast<uint8_t>(TrainLevelItems->checkedId());
}

void TPreferanceDialog::SaveSoundPage(std::string& error) {
  error.clear();
  // With tips and training checked but not the right button, the value is 1 + 4 = 5.
  copy_.SoundFlags = (SoundToTipsChkBox->isChecked() ? 1 : 0) | (SoundToRightMouseChkBox->isChecked() ? 2 : 0) |
                     (SoundToTreningChkBox->isChecked() ? 4 : 0);
}

// ---- handlers ----

void TPreferanceDialog::OnChangeFont(QObject* sender) {
  // The sender is either the button that was clicked or the panel that was double-clicked, and
  // both lead to the same row. The chooser works on a local font, so cancelling leaves the row as
  // it was.
  for (const FontBinding& b : fonts_) {
    if (sender != b.Button && sender != b.Panel) continue;
    FontSpec font = b.Holder->PanelFont();
    if (ChooseFont(this, font)) ShowFont(b, font);
    return;
  }
}

void TPreferanceDialog::OnChangeColor(QObject* sender) {
  for (const ColorBinding& c : colors_) {
    if (sender != c.Button && sender != c.Panel) continue;
    TColor color = c.Panel->PanelColor();
    // A confirmed colour goes to the panel alone; it enters copy_ when OK saves the tips page.
    if (ChooseColor(this, color)) c.Panel->SetPanelColor(color);
    return;
  }
}

// Lets through backspace, digits and both separators, and turns any other character into a null
// one, which eventFilter takes as a sign to drop the key. Either separator may be typed in any
// locale; whether the number is valid is decided by ParseMeasure.
void TPreferanceDialog::CheckFloatInput(QObject*, QChar& key) {
  const char16_t c = key.unicode();
  if (c == u'\b' || c == u',' || c == u'.' || (c >= u'0' && c <= u'9')) return;
  key = QChar(0);
}

// Watches the measure edits. Typing 5 goes on to the edit, while typing a is swallowed. Pasted
// text does not pass through the character test, so the whole text is checked again on OK.
bool TPreferanceDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* ke = static_cast<QKeyEvent*>(event);
  switch (ke->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return QDialog::eventFilter(watched, event);  // the dialog's keys
    default:
      break;
  }
  // Keys that type no printable character are editing, not input: arrows and
  // Home bring no text, Delete brings U+007F on X11 and Wayland, Ctrl+V U+0016.
  if (ke->text().isEmpty() || !ke->text().at(0).isPrint()) return QDialog::eventFilter(watched, event);
  QChar key = ke->text().at(0);
  CheckFloatInput(watched, key);
  // Returning true ends the event here, so the edit does not receive the character.
  if (key.isNull()) return true;
  return QDialog::eventFilter(watched, event);
}

void TPreferanceDialog::OnOkButton() {
  std::string error;
  // Saved first because it is the page that can fail, through a bad measure or an empty data set.
  SavePrintPage(error);
  copy_.Reserved[8] = 0;
  copy_.Reserved[264] = 0;
  // The other Save methods empty the error, so running them after a failure would wipe out the
  // message and let the dialog close.
  if (error.empty()) {
    SaveFontsPage(error);
    SaveTipsPage(error);
    SaveTrainingPage(error);
    SaveSoundPage(error);
  }
  if (!error.empty()) {
    ErrorMessageExt(this, cp1251::FromUtf8("Ошибка").c_str(), error.c_str(), 0);
    // The dialog stays open with everything the user entered, so the value named in the message
    // can be corrected.
    return;
  }
  accept();
}

void TPreferanceDialog::OnCancelButton() { reject(); }

void TPreferanceDialog::OnDefaultButton() {
  // Resets the private copy and shows it; the global record changes only if OK follows, and Cancel
  // still discards the reset. All pages are reloaded, not just the visible one.
  ClearPreferances(copy_);
  SetDefaultPreferances(copy_);
  LoadFontsPage();
  LoadTipsPage();
  LoadPrintPage();
  LoadTrainingPage();
  LoadSoundPage();
}

void TPreferanceDialog::OnHelpButtonClick() { Help::show(helpFile_, helpContext_); }

// ---- runner ----

bool ExecutePreferanceDialog(QWidget* owner) {
  TPreferanceDialog dialog(owner);
  // Cancelling or closing the dialog ends here with the global record as it was.
  if (dialog.exec() != QDialog::Accepted) return false;
  // Bytes 265..520 belong to the global record, not to the dialog.
  constexpr size_t kKeptFrom = 265, kKeptTo = 520;
  // Both bounds are inclusive, hence the + 1: 520 - 265 + 1 = 256 bytes. The copy below adds 1 to
  // its end for the same reason.
  std::array<uint8_t, kKeptTo - kKeptFrom + 1> kept;
  // Must come before ClearPreferances, while the global record still has these bytes.
  std::copy(Preferances.Reserved.begin() + kKeptFrom, Preferances.Reserved.begin() + kKeptTo + 1, kept.begin());
  ClearPreferances(Preferances);
  // The dialog is still alive at this point, so its copy has not yet been emptied by the
  // destructor.
  CopyPreferances(dialog.PrefCopy(), Preferances);
  // Put back last, so that the bytes of the global record win over whatever the copying left in
  // this range.
  std::copy(kept.begin(), kept.end(), Preferances.Reserved.begin() + kKeptFrom);
  return true;
}
