/*
 * Grades a training and shows its outcome in a modal dialog of fixed size. The constructor lays
 * out the widgets, writes the counts and grade into the counter panels, and either fills the grid
 * with the wrongly answered words or hides that part and shortens the window. Saving and printing
 * both start by rebuilding a dictionary from the wrong-answer list: saving streams it to a file,
 * printing sends it through the selection dialog and then the print dialog. The list is borrowed,
 * so it must outlive the dialog.
 */
#include "resultsdialog.h"

#include <QFontDatabase>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <filesystem>
#include <string>

#include "atomicsave.h"
#include "cp1251.h"
#include "colors.h"
#include "dataindex.h"
#include "dictnode.h"
#include "fileprompts.h"
#include "folders.h"
#include "gridpainters.h"
#include "help.h"
#include "printjob.h"
#include "printselect.h"
#include "qtext.h"
#include "stringgrid.h"
#include "tasks.h"
#include "trainerboxes.h"
#include "trainrun.h"
#include "zephlabel.h"

namespace {

constexpr int kWidth = 506;
constexpr int kHeight = 387;
// The top frame ends at 108 and the buttons start 34 above the lower edge, at 116 here and at 353
// with the table, whose panel ends at 346.
constexpr int kShortHeight = 150;  // without the table: the counters and the two buttons
constexpr char kWriteError[] = "Ошибка записи файла. Возможно на устройстве-приемние нет свободного места.";

QString HelpFile() { return QString::fromStdString(ProgramFolder() + "Zarnok.hlp"); }

// The literals are UTF-8 and are converted to cp1251 for the label. The parent owns the label.
TZephLabel* MakeCaption(QWidget* parent, const char* utf8, int x, int y) {
  auto* label = new TZephLabel(parent);
  label->SetCaption(cp1251::FromUtf8(utf8));
  label->SetAutoSize(false);
  label->SetTextStyle(tsRaised);
  label->SetTransparent(true);
  label->setGeometry(x, y, 260, 24);
  return label;
}

}  // namespace

// The two early answers are needed: no answers would divide by zero, and a faultless run would
// only reach 4 by its share. With 10 answers, 2 wrong make 80 % and grade 4, 3 wrong make 70 % and
// grade 3. More wrong than total gives a negative share and so 1.
int32_t CalcKnowledgeGrade(int32_t total, int32_t wrong) {
  if (total == 0) return 0;
  if (wrong == 0) return 5;
  // Single precision, as the grade has always been figured.
  const float p = static_cast<float>(static_cast<double>(total) - wrong) * 100.0f / static_cast<float>(total);
  if (p >= 80) return 4;
  if (p >= 50) return 3;
  if (p >= 30) return 2;
  return 1;
}

QFont DigitFont(int pixelSize) {
  QFont f;
  // The family is looked up first because QFont quietly substitutes another font for a missing
  // one, which would bypass the monospace fallback.
  const QStringList families = QFontDatabase::families();
  if (families.contains(QStringLiteral("DSEG7 Classic")))
    f = QFont(QStringLiteral("DSEG7 Classic"));
  else
    f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPixelSize(pixelSize);
  return f;
}

QLabel* MakeCounterPanel(QWidget* parent, const char* name, int pixelSize) {
  auto* panel = new QLabel(QStringLiteral("-"), parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setAlignment(Qt::AlignCenter);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // A label does not paint its background by default; without this the black Window colour below
  // would not show.
  panel->setAutoFillBackground(true);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, Qt::black);
  pal.setColor(QPalette::WindowText, QColor(0, 255, 0));
  panel->setPalette(pal);
  panel->setFont(DigitFont(pixelSize));
  return panel;
}

// `results` is copied, but its WrongList remains a pointer to the caller's list, which the grid,
// saving and printing read for as long as the dialog lives.
TTreningResultDialog::TTreningResultDialog(QWidget* owner, const TTrainingResults& results)
    : QDialog(owner), results_(results) {
  setWindowTitle(QStringLiteral("Результаты тренинга"));
  setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
  Help::bindContextKey(this, HelpFile(), kResultsHelpContext);

  auto* top = new QFrame(this);
  top->setGeometry(0, 0, kWidth, 108);
  top->setFrameStyle(QFrame::Panel | QFrame::Raised);
  top->setAutoFillBackground(true);
  MakeCaption(top, "Общее количество ответов:", 12, 10);
  MakeCaption(top, "Количество неверных ответов:", 12, 42);
  MakeCaption(top, "Текущая оценка знаний:", 12, 74);
  AnswerCountPanel = MakeCounterPanel(top, "AnswerCountPanel", 18);
  WrongAnswerPanel = MakeCounterPanel(top, "WrongAnswerPanel", 18);
  RezultPanel = MakeCounterPanel(top, "RezultPanel", 18);
  AnswerCountPanel->setGeometry(300, 8, 190, 28);
  WrongAnswerPanel->setGeometry(300, 40, 190, 28);
  RezultPanel->setGeometry(300, 72, 190, 28);

  DataBkGndPanel = new QFrame(this);
  DataBkGndPanel->setObjectName(QStringLiteral("DataBkGndPanel"));
  DataBkGndPanel->setGeometry(0, 108, kWidth, 238);
  DataBkGndPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  DataStringGrid = new TStringGrid(DataBkGndPanel);
  DataStringGrid->setObjectName(QStringLiteral("DataStringGrid"));
  DataStringGrid->SetColCount(2);
  DataStringGrid->SetRowCount(2);
  DataStringGrid->SetFixedCols(0);
  DataStringGrid->SetFixedRows(1);
  DataStringGrid->SetColWidths(0, 217);
  DataStringGrid->SetColWidths(1, 214);
  DataStringGrid->SetDefaultRowHeight(16);
  DataStringGrid->SetDefaultDrawing(false);
  DataStringGrid->SetColor(clSilver);
  DataStringGrid->SetScrollBars(ssVertical);
  DataStringGrid->setGeometry(8, 8, 448, 222);
  // With default drawing off, the cells are painted through this handler. Capturing `this` is
  // sound because the grid is a descendant of the dialog and is destroyed with it.
  DataStringGrid->OnDrawCell = [this](QObject*, int32_t c, int32_t r, const QRect& rect, TGridDrawState state) {
    DrawResultGridCell(DataStringGrid, 0, c, r, rect, state);
  };
  SaveBitBtn = new QPushButton(DataBkGndPanel);
  SaveBitBtn->setObjectName(QStringLiteral("SaveBitBtn"));
  SaveBitBtn->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  SaveBitBtn->setGeometry(462, 8, 36, 36);
  PrintBitBtn = new QPushButton(DataBkGndPanel);
  PrintBitBtn->setObjectName(QStringLiteral("PrintBitBtn"));
  PrintBitBtn->setIcon(QIcon::fromTheme(QStringLiteral("document-print"),
                                        style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
  PrintBitBtn->setGeometry(462, 50, 36, 36);
  connect(SaveBitBtn, &QPushButton::clicked, this, &TTreningResultDialog::OnSaveList);
  connect(PrintBitBtn, &QPushButton::clicked, this, &TTreningResultDialog::OnPrintList);

  OkBitBtn = new QPushButton(QStringLiteral("Да"), this);
  OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
  OkBitBtn->setDefault(true);
  HelpBitBtn = new QPushButton(QStringLiteral("Помощь"), this);
  HelpBitBtn->setObjectName(QStringLiteral("HelpBitBtn"));
  connect(OkBitBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(HelpBitBtn, &QPushButton::clicked, this, &TTreningResultDialog::OnHelpButton);

  // OnCreateDialog
  AnswerCountPanel->setText(QString::number(results_.Total));
  WrongAnswerPanel->setText(QString::number(results_.Wrong));
  // Grade 0 means there were no answers and is shown as a dash, like an unset counter.
  RezultPanel->setText(results_.Grade <= 0 ? QStringLiteral("-") : QString::number(results_.Grade));
  int height = kShortHeight;
  // A null list and an empty one are treated alike: no table, no save or print buttons, and the
  // short window.
  if (results_.WrongList != nullptr && results_.WrongList->Count() > 0) {
    DataBkGndPanel->show();
    FillWrongAnswersGrid();
    height = kHeight;
  } else {
    DataBkGndPanel->hide();
  }
  OkBitBtn->setGeometry(kWidth - 2 * 100 - 16, height - 34, 100, 26);
  HelpBitBtn->setGeometry(kWidth - 100 - 8, height - 34, 100, 26);
  setFixedSize(kWidth, height);
}

// Needs a non-null WrongList, which the constructor checks before calling. `rows` is the index of
// the next free row and starts at 1, below the header: items with 2 and 1 words fill rows 1 to 3
// and leave it at 4. Painting is off while the grid grows row by row.
void TTreningResultDialog::FillWrongAnswersGrid() {
  TStringGrid& g = *DataStringGrid;
  g.setUpdatesEnabled(false);
  int32_t rows = 1;
  for (TLessonDataExtItem* item : *results_.WrongList) {
    if (!item->Words) continue;
    for (TLessonData* word : *item->Words) {
      g.SetRowCount(rows + 1);
      g.SetCells(0, rows, word->KeyWord);
      g.SetCells(1, rows, word->Translation);
      ++rows;
    }
  }
  // The list can hold items and still give no words, since items without a word list are skipped.
  // One blank row then stays under the fixed header.
  if (rows == 1) {
    g.SetRowCount(2);
    g.SetCells(0, 1, "");
    g.SetCells(1, 1, "");
  }
  g.SetCells(0, 0, results_.WrongList->NativeLanguage);
  g.SetCells(1, 0, results_.WrongList->ForeignLanguage);
  if (rows == 1) g.SetTopRow(1);
  g.setUpdatesEnabled(true);
  g.viewport()->update();
}

// Nothing is built until a file name has been chosen; a cancelled prompt ends here silently. The
// dictionary is rebuilt in memory first, and the target is touched only after that has succeeded.
void TTreningResultDialog::OnSaveList() {
  if (results_.WrongList == nullptr) return;
  prompts::Request request{prompts::Kind::SaveFile, this, QStringLiteral("Сохранить в словарь"),
                           QStringLiteral("Пользовательские словари (*.utd)|*.utd"), QStringLiteral("utd"),
                           QString::fromStdString(ProgramFolder() + "Data/")};
  const QString chosen = prompts::Ask(request);
  if (chosen.isEmpty()) return;
  TDictTopicsList dict;
  TTaskList tasks;
  // A rebuild that fails writes nothing: a half-built dictionary would be
  // taken for the learner's words.
  if (dict.LoadFromLessonListExt(results_.WrongList) != 0) {
    ShowErrorBox(this, kWriteError);
    return;
  }
  // The order is part of the file: dictionary first, then the task list, which is never filled. If
  // the dictionary fails to write, the task list is not attempted and the error box follows.
  const bool saved = SaveFileAtomically(std::filesystem::path(chosen.toStdString()), [&](TStream& stream) {
    return dict.SaveToStream(&stream) && tasks.SaveToStream(stream);
  });
  if (!saved) ShowErrorBox(this, kWriteError);
}

// The selection dialog gets the rebuilt dictionary with everything ticked and fills `index`.
// Cancelling returns without a message, while confirming with nothing ticked shows one.
// Dictionary, index and training list are locals that stay alive until the print dialog has
// returned.
void TTreningResultDialog::OnPrintList() {
  if (results_.WrongList == nullptr) return;
  TDataIndex index;
  TDictTopicsList dict;
  dict.LoadFromLessonListExt(results_.WrongList);
  if (!ExecuteSetPrinterDataDialog(this, true, &dict, nullptr, &index)) return;
  if (index.Count() > 0) {
    TTrainDataList list(results_.WrongList->NativeLanguage, results_.WrongList->ForeignLanguage, 1);
    FillTrainDataList(&dict, list);
    ExecuteDataPrintDialog(this, &list, &index);
  } else {
    ShowErrorBox(this, "Данные для печати документа не выбраны.");
  }
}

void TTreningResultDialog::OnHelpButton() { ShowInfoBox(this, "Здесь будет происходить вызов справочной системы."); }

// Blocks until the dialog is closed, so the wrong-answer list need only live until this returns.
// The exec() result is not used.
void ExecuteTreningResultDialog(QWidget* owner, const TTrainingResults& results) {
  TTreningResultDialog dialog(owner, results);
  dialog.exec();
}
