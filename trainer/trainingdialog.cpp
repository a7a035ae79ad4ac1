/*
 * Builds the training window and runs a session: prompts and stored answers are copied from the
 * training list into the grid, and edits go straight back to the list, from which the counts and
 * grade are computed. The block index lives in the list, so moving between blocks changes it and
 * then refills the grid. A one-second timer drives the clock and ends the session when the limit
 * is reached. Results dialogs and sound hints may run nested event loops; a counter marks them,
 * and a stop asked for meanwhile is postponed until they return.
 */
#include "trainingdialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <cmath>

#include "captioned.h"
#include "colors.h"
#include "cp1251.h"
#include "dictnode.h"
#include "folders.h"
#include "fontspec_qt.h"
#include "gridcolumns.h"
#include "gridpainters.h"
#include "help.h"
#include "integeredit.h"
#include "preferences.h"
#include "qtext.h"
#include "resultsdialog.h"
#include "samplepane.h"
#include "sharedplayer.h"
#include "sounds.h"
#include "stringgrid.h"
#include "texthelpers.h"
#include "trainrun.h"
#include "zephlabel.h"

// The constructor copies these into members, so a seam must be set before the dialog is made;
// changing it later leaves an open dialog as it was.
TMnemoraTreaningDialog::TClock TMnemoraTreaningDialog::ClockSeam;
TMnemoraTreaningDialog::TResultsShower TMnemoraTreaningDialog::ResultsSeam;
TMnemoraTreaningDialog::TSoundHint TMnemoraTreaningDialog::SoundSeam;

namespace {

constexpr int kClientWidth = 569;
constexpr int kClientHeight = 352;
constexpr char kNoLimit[] = "--:--:--";

int64_t SteadyMs() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}

QLabel* MakePanelLabel(QWidget* parent, const char* utf8, int x, int y, int w) {
  auto* label = new QLabel(QString::fromUtf8(utf8), parent);
  label->setGeometry(x, y, w, 18);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(pal);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* utf8) {
  auto* b = new QPushButton(QString::fromUtf8(utf8), parent);
  b->setObjectName(QString::fromLatin1(name));
  // QDialog makes its push buttons auto-default, and Enter typed in an answer could then press one
  // of them.
  b->setAutoDefault(false);
  return b;
}

QWidget* MakeFrame(QWidget* parent, const QColor& colour) {
  auto* frame = new QFrame(parent);
  static_cast<QFrame*>(frame)->setFrameStyle(QFrame::Panel | QFrame::Raised);
  frame->setAutoFillBackground(true);
  QPalette pal = frame->palette();
  pal.setColor(QPalette::Window, colour);
  frame->setPalette(pal);
  return frame;
}

}  // namespace

TMnemoraTreaningDialog::TMnemoraTreaningDialog(QWidget* owner, TTrainDataList* data)
    : QDialog(owner), TrainData(data) {
  now_ = ClockSeam ? ClockSeam : TClock(SteadyMs);
  showResults_ = ResultsSeam ? ResultsSeam : TResultsShower([](QWidget* o, const TTrainingResults& r) {
    ExecuteTreningResultDialog(o, r);
  });
  playHint_ = SoundSeam ? SoundSeam : TSoundHint([](const std::string& word) {
    if (SharedPlayer != nullptr) PlayWordSound(*SharedPlayer, word, true);
  });

  setWindowTitle(QStringLiteral("Тренинг словарного запаса"));
  setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
  setFixedSize(kClientWidth, kClientHeight);

  // The form's fixed layout: the left frame holds the block, the grid and the
  // sample, the right one the clock, the counters and the buttons.
  LeftFramePanel = MakeFrame(this, QColor(0, 64, 96));
  LeftFramePanel->setGeometry(0, 0, 344, kClientHeight);
  RightFramePanel = MakeFrame(this, QColor(0, 48, 72));
  RightFramePanel->setGeometry(344, 0, kClientWidth - 344, kClientHeight);

  SubThemaNameLabel = new TZephLabel(LeftFramePanel);
  SubThemaNameLabel->setObjectName(QStringLiteral("SubThemaNameLabel"));
  SubThemaNameLabel->SetAutoSize(false);  // centred across the grid, whatever the path's length
  SubThemaNameLabel->SetAlignment(taCenter);
  SubThemaNameLabel->SetTextStyle(tsRaised);
  SubThemaNameLabel->SetTransparent(true);
  SubThemaNameLabel->SetFontColor(clWhite);
  SubThemaNameLabel->setGeometry(8, 6, 328, 22);

  ZephStringGrid = new TZephStringGrid(LeftFramePanel);
  ZephStringGrid->setObjectName(QStringLiteral("ZephStringGrid"));
  TZephStringGrid& g = *ZephStringGrid;
  g.SetColCount(2);
  g.SetFixedCols(0);
  g.SetFixedRows(1);
  g.SetColWidths(0, 150);
  g.SetColWidths(1, 152);
  g.SetDefaultRowHeight(16);
  g.SetDefaultDrawing(false);
  g.SetColor(clSilver);
  g.SetScrollBars(ssNone);
  g.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goEditing |
               goAlwaysShowEditor);
  g.setGeometry(8, 32, 150 + 152 + 2 + 2 * g.frameWidth(), 16 * 11 + 11 + 2 * g.frameWidth());
  g.OnGetDataType = [this](QWidget* s, int32_t c, int32_t r, TIntegerEdit* ed) { OnGetDataCellType(s, c, r, ed); };
  g.OnDrawCell = [this](QObject* s, int32_t c, int32_t r, const QRect& rect, TGridDrawState st) {
    OnDrawDataCell(s, c, r, rect, st);
  };
  g.OnSelectCell = [this](QObject* s, int32_t c, int32_t r, bool& ok) { OnCanBeSelected(s, c, r, ok); };
  g.OnGridCellChanged = [this](QObject* s, int32_t c, int32_t r, std::string& v) { OnGridDataChanged(s, c, r, v); };
  g.OnMouseDown = [this](QObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    OnTreiningMouseDown(s, b, sh, x, y);
  };
  g.OnClick = [this](QObject* s) { OnGridClick(s); };

  GridScrollBar = new QScrollBar(Qt::Vertical, LeftFramePanel);
  GridScrollBar->setObjectName(QStringLiteral("GridScrollBar"));
  GridScrollBar->setFocusPolicy(Qt::NoFocus);  // never takes the focus from the answers
  GridScrollBar->setGeometry(g.geometry().right() + 1, g.y(), 16, g.height());
  GridScrollBar->setTracking(false);
  // The learner's actions only: setting the position from code scrolls nothing.
  connect(GridScrollBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
    // A thumb move is reported by sliderReleased below; passing it on here too would scroll twice.
    if (action != QAbstractSlider::SliderMove) OnScroll(action);
  });
  connect(GridScrollBar, &QAbstractSlider::sliderReleased, this,
          [this] { OnScroll(QAbstractSlider::SliderMove); });

  SamplePanel = new TZephPanel(LeftFramePanel);
  SamplePanel->setObjectName(QStringLiteral("SamplePanel"));
  SamplePanel->SetOptions(ocSmallCaption | ocNoDragUsingCaption);
  SamplePanel->SetCaption(cp1251::FromUtf8("Дополнительная информация"));
  SamplePanel->SetCaptionColor(clNavy);
  SamplePanel->SetCaptionTextColor(clSilver);
  SamplePanel->setGeometry(8, g.geometry().bottom() + 6, 328, kClientHeight - g.geometry().bottom() - 14);
  SampleRichEdit = new QTextEdit(SamplePanel);
  SampleRichEdit->setObjectName(QStringLiteral("SampleRichEdit"));
  SampleRichEdit->setReadOnly(true);
  SampleRichEdit->setFocusPolicy(Qt::ClickFocus);
  SampleRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  {
    QPalette pal = SampleRichEdit->palette();
    pal.setColor(QPalette::Base, toQColor(static_cast<TColor>(0x00D5FFFF)));
    SampleRichEdit->setPalette(pal);
  }
  SampleRichEdit->setGeometry(SamplePanel->contentsRect());

  const int rx = 10, rw = kClientWidth - 344 - 20;
  // Each counter: its caption, then its panel 18 pixels below, 50 pixels a step.
  auto counter = [&](const char* caption, const char* name, int y) {
    MakePanelLabel(RightFramePanel, caption, rx, y, rw);
    QLabel* panel = MakeCounterPanel(RightFramePanel, name, 18);
    panel->setGeometry(rx, y + 18, rw, 28);
    return panel;
  };
  TimeIntervalPanel = counter("Время работы с проектом", "TimeIntervalPanel", 6);
  TimeLimitPanel = counter("Оставшееся время:", "TimeLimitPanel", 56);
  AnswerCountPanel = counter("Общее количество ответов:", "AnswerCountPanel", 106);
  WrongAnswerPanel = counter("Количество неверных ответов:", "WrongAnswerPanel", 156);
  RezultPanel = counter("Текущая оценка знаний:", "RezultPanel", 206);

  const int half = (rw - 6) / 2;
  PreviosBitBtn = MakeButton(RightFramePanel, "PreviosBitBtn", "<< Назад");
  PreviosBitBtn->setGeometry(rx, 262, half, 25);
  NextBitBtn = MakeButton(RightFramePanel, "NextBitBtn", "Вперед >>");
  NextBitBtn->setGeometry(rx + half + 6, 262, half, 25);
  CheckBitBtn = MakeButton(RightFramePanel, "CheckBitBtn", "Проверка...");
  CheckBitBtn->setGeometry(rx, 292, half, 25);
  StopBitBtn = MakeButton(RightFramePanel, "StopBitBtn", "Стоп");
  StopBitBtn->setGeometry(rx + half + 6, 292, half, 25);
  CancelBitBtn = MakeButton(RightFramePanel, "CancelBitBtn", "Отмена");
  CancelBitBtn->setGeometry(rx, 322, rw, 25);
  connect(PreviosBitBtn, &QPushButton::clicked, this, &TMnemoraTreaningDialog::OnPreviosButton);
  connect(NextBitBtn, &QPushButton::clicked, this, &TMnemoraTreaningDialog::OnNextButton);
  connect(CheckBitBtn, &QPushButton::clicked, this, &TMnemoraTreaningDialog::OnCheckData);
  connect(StopBitBtn, &QPushButton::clicked, this, &TMnemoraTreaningDialog::OnStopButton);
  connect(CancelBitBtn, &QPushButton::clicked, this, &TMnemoraTreaningDialog::OnCancelButton);

  Timer = new QTimer(this);
  Timer->setInterval(1000);
  connect(Timer, &QTimer::timeout, this, &TMnemoraTreaningDialog::OnTimerTick);
  Timer->start();

  // OnCreateDialog
  Help::bindContextKey(this, QString::fromStdString(ProgramFolder() + "Zarnok.hlp"), kTrainingHelpContext);
  SampleRow = -1;
  g.SetCol(1);
  PreviosBitBtn->setEnabled(false);
  StartTime = now_();
  if (TrainData == nullptr) return;
  // The grid's own font follows the answer column, TransCol for direction 1 and KeyCol otherwise,
  // as in OnDrawDataCell.
  g.setFont(ToQFont(TrainData->Direction == 1 ? Preferances.OutputFont : Preferances.InputFont));
  CheckBitBtn->setEnabled((Preferances.TrainingFlags & CheckByUserReqwest) != 0);
  ShowCurrentBlock();
  // Read again so that the time spent filling the first block is not taken from the learner.
  StartTime = now_();
  OnTimerTick();
  ShowSample(0);
  NextBitBtn->setEnabled(true);
  g.setFocus();
}

TMnemoraTreaningDialog::~TMnemoraTreaningDialog() { Timer->stop(); }

uint8_t TMnemoraTreaningDialog::HintMode() const {
  // A damaged preferences file may hold anything: above 2 means no hints.
  return Preferances.TrainingTips > 2 ? 2 : Preferances.TrainingTips;
}

// Refills the grid from the block at TrainData->Current. It first falls back to the header and one
// blank, disabled row, which is what an empty list or a block without words leaves. Otherwise
// entry i goes to row i + 1, so 5 words take rows 1 to 5. Stored answers are filled in too, so
// going back to a block shows what was typed there.
void TMnemoraTreaningDialog::ShowCurrentBlock() {
  TZephStringGrid& g = *ZephStringGrid;
  // The whole refill is no typing: the grid's reloads must not store the
  // previous block's answer into this one.
  Filling = true;
  g.setUpdatesEnabled(false);
  SubThemaNameLabel->SetCaption(std::string());
  g.SetRowCount(2);
  g.setEnabled(false);
  g.SetCells(KeyCol, 0, TrainData->NativeName);
  g.SetCells(TransCol, 0, TrainData->ForeignName);
  g.SetCells(0, 1, std::string());
  g.SetCells(1, 1, std::string());
  if (TrainData->Count() > 0) {
    if (TrainData->Current < 0) TrainData->Current = 0;
    TTrainBlock* block = TrainData->BlockAt(TrainData->Current);
    if (block != nullptr && block->Block->Count() > 0) {
      g.setEnabled(true);
      const int32_t n = block->Block->Count();
      g.SetRowCount(n + 1);
      SubThemaNameLabel->SetCaption(block->Name);
      for (int32_t i = 0; i < n; ++i) {
        const TTrainEntry& e = *block->Block->Entry(i);
        // Direction 1 prompts with the key word and takes the answer in TransCol; otherwise the
        // translation is the prompt and the answer goes into KeyCol.
        if (TrainData->Direction == 1) {
          g.SetCells(KeyCol, i + 1, e.Word.KeyWord);
          g.SetCells(TransCol, i + 1, e.Answer);
        } else {
          g.SetCells(TransCol, i + 1, e.Word.Translation);
          g.SetCells(KeyCol, i + 1, e.Answer);
        }
      }
    }
  }
  Filling = false;
  g.setUpdatesEnabled(true);
  g.viewport()->update();
  UpdateScrollBar();
  // Disabling the grid sent the focus on to the next control (and a button
  // pressed for the next block holds it): the answers get it back.
  if (g.isEnabled() && !g.isAncestorOf(QApplication::focusWidget())) g.setFocus();
}

// Fits the bar to the current row count and puts the thumb at the top. With 10 visible rows out of
// 21 the range is 0..11 and a page is 10; position 11 is the top row that brings the last word,
// row 20, into view.
void TMnemoraTreaningDialog::UpdateScrollBar() {
  const int32_t v = ZephStringGrid->VisibleRowCount();
  const int32_t r = ZephStringGrid->RowCount();
  if (v + 1 < r) {
    GridScrollBar->setRange(0, r - v);
    GridScrollBar->setPageStep(v);
    GridScrollBar->setValue(0);
    GridScrollBar->setEnabled(true);
  } else {
    GridScrollBar->setValue(0);
    GridScrollBar->setEnabled(false);
  }
}

void TMnemoraTreaningDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The grid has its final size now; the scroll range follows it.
  if (TrainData != nullptr) UpdateScrollBar();
}

// Here row counts words from 0, so callers pass the grid row minus 1. SampleRow saves reloading on
// repeated clicks, but it says nothing about the block, so a block change must set it to -1 first.
void TMnemoraTreaningDialog::ShowSample(int32_t row) {
  if (row == SampleRow) return;
  TTrainDataBlock* block = TrainData != nullptr ? TrainData->CurrentBlock() : nullptr;
  TTrainEntry* e = block != nullptr ? block->Entry(row) : nullptr;
  if (e == nullptr) {
    SampleRichEdit->clear();
    return;
  }
  if (!LoadSamplePane(*SampleRichEdit, e->Word.Sample, "~~~")) SampleRichEdit->clear();
  SampleRow = row;
}

// Counts from the list each time instead of keeping running totals, so a corrected answer is not
// added twice. A grade of 0 is shown as "-".
void TMnemoraTreaningDialog::UpdateAnswerCounters() {
  if (TrainData == nullptr) return;
  int32_t total = 0, wrong = 0;
  CountTrainingResults(*TrainData, total, wrong, nullptr);
  AnswerCountPanel->setText(QString::number(total));
  WrongAnswerPanel->setText(QString::number(wrong));
  const int32_t grade = CalcKnowledgeGrade(total, wrong);
  RezultPanel->setText(grade == 0 ? QStringLiteral("-") : QString::number(grade));
}

// Mode 2 gives the editor kind 0 without a list, lower modes kind 2 with the block's words for
// that column. They are fetched on each call and so follow the block; the strings are locals, so
// the pointers handed over are valid only until this method returns.
void TMnemoraTreaningDialog::OnGetDataCellType(QWidget*, int32_t aCol, int32_t, TIntegerEdit* editor) {
  if (editor == nullptr || TrainData == nullptr) return;
  const int width = ZephStringGrid->ColWidths(aCol);
  const uint8_t mode = HintMode();
  if (mode == 2) {
    editor->SetEditorKind(width, 0, nullptr);
    return;
  }
  std::string keys, translations;
  TrainData->GetCurrentBlockWords(mode, keys, translations);
  editor->SetEditorKind(width, 2, aCol == KeyCol ? keys.c_str() : translations.c_str());
}

void TMnemoraTreaningDialog::OnDrawDataCell(QObject*, int32_t aCol, int32_t aRow, const QRect& rect,
                                            uint8_t state) {
  QPainter* canvas = ZephStringGrid->Canvas();
  if (canvas == nullptr || rect.isEmpty()) return;
  // The cell is drawn off-screen and copied in one step against flicker; the inner scope ends the
  // painter before the pixmap is used.
  QPixmap bitmap(rect.size());
  {
    QPainter p(&bitmap);
    const QRect local(0, 0, rect.width(), rect.height());
    p.setFont(ToQFont(aCol == KeyCol ? Preferances.InputFont : Preferances.OutputFont));
    const bool header = aRow == 0;
    p.fillRect(local, header ? toQColor(static_cast<TColor>(0x000080)) : toQColor(clSilver));
    p.setPen(header ? Qt::white : Qt::black);
    const QString text = ToQString(CutTo(ZephStringGrid->GetCells(aCol, aRow), 255));
    const QFontMetrics fm(p.font());
    // Text wider than the cell gets a negative x and loses both ends: 200 pixels in a 150-pixel
    // cell start at -25.
    const int x = (local.width() - fm.horizontalAdvance(text)) / 2;
    const int y = (local.height() - fm.height()) / 2;
    p.setClipRect(local);
    p.drawText(QPoint(x, y + fm.ascent()), text);
    p.setClipping(false);
    p.setPen(Qt::white);
    p.drawLine(0, local.height() - 1, 0, 0);
    p.drawLine(0, 0, local.width() - 1, 0);
    if (state == (gdSelected | gdFocused)) {
      QPen pen(Qt::black);
      pen.setStyle(Qt::DotLine);
      p.setPen(pen);
      p.drawRect(local.adjusted(0, 0, -1, -1));
    }
  }
  canvas->drawPixmap(rect.topLeft(), bitmap);
}

void TMnemoraTreaningDialog::OnCanBeSelected(QObject*, int32_t aCol, int32_t, bool& canSelect) {
  const uint8_t direction = TrainData != nullptr ? TrainData->Direction : 1;
  canSelect = !((aCol == KeyCol && direction == 1) || (aCol == TransCol && direction == 0));
}

// Writes a changed cell straight into the list; grid row 1 is entry 0, hence aRow - 1. The
// counters follow at once only if CheckAfterAnswer is set.
void TMnemoraTreaningDialog::OnGridDataChanged(QObject*, int32_t, int32_t aRow, std::string& value) {
  if (Filling || TrainData == nullptr) return;
  TrainData->SetAnswer(aRow - 1, value);
  if (Preferances.TrainingFlags & CheckAfterAnswer) UpdateAnswerCounters();
}

void TMnemoraTreaningDialog::OnTreiningMouseDown(QObject*, TMouseButton button, TShiftState, int x, int y) {
  if (button != mbLeft || TrainData == nullptr) return;
  TZephStringGrid& g = *ZephStringGrid;
  const TGridCoord cell = g.MouseCoord(x, y);
  // The header row is no word: a click there plays nothing.
  if (cell.Y <= 0 || cell.X < 0) return;
  // The row goes first: even when the column is then refused, the clicked word becomes the current
  // one.
  g.SetRow(cell.Y);
  g.SetCol(cell.X);  // refused for the prompt column
  g.viewport()->repaint();
  if ((Preferances.SoundFlags & 4) && TrainData->Direction == 1 && cell.X == KeyCol) {
    const int32_t row = g.Row() - 1;
    ShowSample(row);
    SampleRichEdit->repaint();
    const std::string word = StripParens(TrainData->GetTranslation(row));
    RunBusy([&] {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      playHint_(word);
      QApplication::restoreOverrideCursor();
    });
  }
}

void TMnemoraTreaningDialog::OnGridClick(QObject*) {
  TZephStringGrid& g = *ZephStringGrid;
  ShowSample(g.Row() - 1);
  if (GridScrollBar->isEnabled()) {
    // Places the thumb in proportion to the selected word: row 20 of 21 with a range of 0..11
    // gives 19 / 21 * 11 = 9.95, rounded to 10.
    const double share = static_cast<double>(g.Row() - 1) / g.RowCount();
    GridScrollBar->setValue(static_cast<int>(std::lround(share * (GridScrollBar->maximum() - GridScrollBar->minimum()))));
  }
}

// Row 0 is the fixed header, so the top row is kept between 1 and r - v, the start of the last
// page. The bar is enabled only when v + 1 < r, which puts that start at 2 or later.
void TMnemoraTreaningDialog::OnScroll(int action) {
  TZephStringGrid& g = *ZephStringGrid;
  const int32_t v = g.VisibleRowCount(), t = g.TopRow(), r = g.RowCount();
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      if (t > 1) g.SetTopRow(t - 1);
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      if (v + t < r) g.SetTopRow(t + 1);
      break;
    case QAbstractSlider::SliderPageStepSub: g.SetTopRow(t - v >= 1 ? t - v : 1); break;
    // With v = 10 and r = 31, a page down from row 1 goes to 11, as 21 < 31; from 11 the sum is
    // 31, so it goes to r - v = 21, which shows rows 21 to 30.
    case QAbstractSlider::SliderPageStepAdd: g.SetTopRow(2 * v + t < r ? t + v : r - v); break;
    case QAbstractSlider::SliderMove: {
      // The bar's value is still the old one when sliderReleased arrives, so the thumb's position
      // is read instead. Positions 0 and 1 both mean row 1.
      const int pos = GridScrollBar->sliderPosition();
      g.SetTopRow(pos >= 1 ? pos : 1);
      break;
    }
    case QAbstractSlider::SliderToMinimum: g.SetTopRow(1); break;
    case QAbstractSlider::SliderToMaximum: g.SetTopRow(r - v); break;
    default: break;
  }
}

void TMnemoraTreaningDialog::OnNextButton() {
  if (TrainData == nullptr) return;
  if (TrainData->Current + 1 < TrainData->Count()) {
    ++TrainData->Current;
    // With 3 blocks, moving from index 1 to 2 disables this button, because 2 + 1 < 3 is false.
    // The buttons are set before ShowCurrentBlock, which then returns the focus to the grid if a
    // disabled button has lost it.
    NextBitBtn->setEnabled(TrainData->Current + 1 < TrainData->Count());
    PreviosBitBtn->setEnabled(TrainData->Current >= 1 && !(Preferances.TrainingFlags & NoPreviosButton));
    ShowCurrentBlock();
  } else {
    NextBitBtn->setEnabled(false);
  }
  // Entry 0 of the new block is another word than entry 0 of the old one; without the reset
  // ShowSample(0) could take it as already shown.
  SampleRow = -1;
  ShowSample(0);
  if (Preferances.TrainingFlags & CheckOnChangingBlock) UpdateAnswerCounters();
}

void TMnemoraTreaningDialog::OnPreviosButton() {
  if (TrainData == nullptr) return;
  if (TrainData->Current < 1) {
    PreviosBitBtn->setEnabled(false);
  } else {
    --TrainData->Current;
    NextBitBtn->setEnabled(TrainData->Current + 1 < TrainData->Count());
    PreviosBitBtn->setEnabled(TrainData->Current >= 1 && !(Preferances.TrainingFlags & NoPreviosButton));
    ShowCurrentBlock();
  }
  SampleRow = -1;
  ShowSample(0);
  if (Preferances.TrainingFlags & CheckOnChangingBlock) UpdateAnswerCounters();
}

// Raises busy_ around f, so that Cancel and Check are ignored and Stop is only noted while f runs.
// A noted stop is carried out once the outermost call has finished, so the dialog may already be
// closed when RunBusy returns to its caller.
void TMnemoraTreaningDialog::RunBusy(const std::function<void()>& f) {
  {
    ++busy_;
    // The destructor lowers the counter even if f throws, and the scope ends before the test
    // below, so the delayed OnStopButton no longer finds the dialog busy.
    struct Leave {
      int& busy;
      ~Leave() { --busy; }
    } leave{busy_};
    f();
  }
  // A time limit reached inside the nested loop ends the training now, once.
  if (busy_ == 0 && stopPending_) {
    // Cleared first, because OnStopButton shows the final results through RunBusy and would meet
    // the flag here again.
    stopPending_ = false;
    OnStopButton();
  }
}

// Serves both the interim and the final results. The record points to wrongList, a local, so the
// receiver must be finished with it when showResults_ returns.
void TMnemoraTreaningDialog::ShowResults() {
  TLessonDataListExt wrongList;
  wrongList.NativeLanguage = TrainData != nullptr ? TrainData->NativeName.view() : std::string_view();
  wrongList.ForeignLanguage = TrainData != nullptr ? TrainData->ForeignName.view() : std::string_view();
  TTrainingResults results;
  if (TrainData != nullptr) CountTrainingResults(*TrainData, results.Total, results.Wrong, &wrongList);
  results.Grade = CalcKnowledgeGrade(results.Total, results.Wrong);
  results.WrongList = &wrongList;
  RunBusy([&] { showResults_(this, results); });
}

// Shows interim results and lets the training go on. StartTime is not moved, so reading them
// counts as training time. Ignoring the click while busy prevents a second results dialog.
void TMnemoraTreaningDialog::OnCheckData() {
  if (stopped_ || Busy()) return;
  UpdateAnswerCounters();
  ShowResults();
}

// Ends the training, by the button or the time limit. The timer stops even if the stop itself has
// to wait, so the clock panels freeze at that moment.
void TMnemoraTreaningDialog::OnStopButton() {
  Timer->stop();
  if (stopped_) return;
  if (Busy()) {
    // Inside a results dialog or a sound wait: once it has returned.
    stopPending_ = true;
    return;
  }
  // Set before the results are shown: ticks and further stops during that dialog then return
  // without effect.
  stopped_ = true;
  hide();
  ShowResults();
  done(QDialog::Accepted);
}

// Closes without showing results, and does nothing while a nested loop runs, because the dialog
// must not end beneath it.
void TMnemoraTreaningDialog::OnCancelButton() {
  if (Busy()) return;
  Timer->stop();
  stopped_ = true;
  done(QDialog::Rejected);
}

// QDialog sends Escape and the window's close button here, so both follow the same rules as
// Cancel.
void TMnemoraTreaningDialog::reject() { OnCancelButton(); }

void TMnemoraTreaningDialog::OnTimerTick() {
  if (stopped_) return;
  const int64_t elapsed = std::llabs(now_() - StartTime);
  TimeIntervalPanel->setText(QString::fromStdString(FormatDuration(elapsed, ":", false)));
  // Minutes to milliseconds: a TimeLimit of 30 gives 1,800,000. The cast comes first so that the
  // product is computed in 64 bits.
  const int64_t limit = static_cast<int64_t>(Preferances.TimeLimit) * 60000;
  if (limit > 0) {
    const int64_t left = limit - elapsed;
    // A tick can arrive late: at 1,800,400 ms of 1,800,000 the rest is -400, shown as zero.
    TimeLimitPanel->setText(QString::fromStdString(FormatDuration(left > 0 ? left : 0, ":", false)));
  } else {
    TimeLimitPanel->setText(QString::fromLatin1(kNoLimit));
  }
  if (limit > 0 && elapsed >= limit) {
    Timer->stop();
    OnStopButton();
  }
}

// Cancel gives false, yet the answers typed so far stay in the list, because OnGridDataChanged
// stored them as they were entered.
bool ExecuteTrainingDialog(QWidget* owner, TTrainDataList* list) {
  TMnemoraTreaningDialog dialog(owner, list);
  return dialog.exec() == QDialog::Accepted;
}
