// Shows the grids: a plain 5 x 5 string grid, the titled word grid and the
// training-shaped answer grid with its pick list.
//   gridgallery [--open-list] [--quit-after MS]
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "colors.h"
#include "cp1251.h"
#include "integeredit.h"
#include "qtext.h"
#include "stringgrid.h"

namespace {

// Grid cells and captions hold cp1251 bytes; DrawAnswerCell turns them back into a QString for
// painting.
std::string W(const char* utf8) { return cp1251::FromUtf8(utf8); }

// The answer grid's owner drawing: a maroon header, silver rows, centred text.
void DrawAnswerCell(TZephStringGrid* g, int32_t c, int32_t r, const QRect& rect, TGridDrawState state) {
  QPainter& p = *g->Canvas();
  const bool header = r == 0;
  p.fillRect(rect, toQColor(header ? clMaroon : clSilver));
  p.setPen(toQColor(header ? clWhite : clBlack));
  p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, ToQString(g->GetCells(c, r)));
  // The white left and top edges go on after the background, which would otherwise cover them.
  p.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), Qt::white);
  p.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), Qt::white);
  // An exact comparison, not a bit test: a cell that is selected without focus, or carries a
  // further flag, gets no dotted frame.
  if (state == (gdSelected | gdFocused)) {
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    // A one-pixel outline reaches one pixel beyond the width and height it is given. For a cell of
    // 150 x 16 the rectangle becomes 149 x 15, and the frame stays inside the cell.
    p.drawRect(rect.adjusted(0, 0, -1, -1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  QWidget window;
  window.setWindowTitle("Grids");
  window.setPalette(QPalette(SysColor(15)));
  auto* lay = new QGridLayout(&window);

  lay->addWidget(new QLabel("TStringGrid, 5 x 5"), 0, 0);
  auto* plain = new TStringGrid(&window);
  plain->setFixedSize(5 * 65 + 4, 5 * 25 + 4);  // all five columns and rows in view
  // Adds editing to the default options, whereas the answer grid below replaces its options
  // outright.
  plain->SetOptions(plain->Options() | goEditing);
  // The row test comes first, so row 0 is A to E with "A" in the corner. Column 0 then numbers the
  // rows, and other cells hold products: column 3, row 4 shows 12.
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 5; ++r)
      plain->SetCells(c, r, r == 0 ? std::string(1, char('A' + c)) : c == 0 ? std::to_string(r) : std::to_string(c * r));
  // Covers columns 1 to 2 and rows 1 to 2, clear of the letters and row numbers.
  plain->SetSelection({1, 1, 2, 2});
  lay->addWidget(plain, 1, 0);

  lay->addWidget(new QLabel("TZephStringsGrid with its band"), 2, 0);
  auto* words = new TZephStringsGrid(&window);
  words->setFixedSize(320, 140);
  words->SetColCount(2);
  words->SetFixedCols(0);
  words->SetColWidths(0, 150);
  words->SetColWidths(1, 150);
  words->SetDefaultRowHeight(16);
  words->SetScrollBars(ssNone);
  words->SetExOptions(ocSmallCaption | ocNoDragUsingCaption);
  words->SetCaptionColor(clNavy);
  words->SetCaptionTextColor(clYellow);
  words->SetCaption(W("Содержимое раздела"));
  const char* pairs[][2] = {{"Слово", "Word"}, {"дом", "house"}, {"дерево", "tree"}, {"кошка", "cat"}, {"собака", "dog"}};
  // No row count is set for this grid, so these five rows rely on its default being large enough.
  // Row 0 holds the column titles.
  for (int r = 0; r < 5; ++r) {
    words->SetCells(0, r, W(pairs[r][0]));
    words->SetCells(1, r, W(pairs[r][1]));
  }
  lay->addWidget(words, 3, 0);

  lay->addWidget(new QLabel("Answer grid (TZephStringGrid, pick list)"), 0, 1);
  auto* answers = new TZephStringGrid(&window);
  answers->SetColCount(2);
  answers->SetFixedCols(0);
  answers->SetRowCount(6);
  answers->SetColWidths(0, 150);
  answers->SetColWidths(1, 152);
  answers->SetDefaultRowHeight(16);
  // Turns the grid's own cell painting off; what the cells show comes from the OnDrawCell handler
  // set below.
  answers->SetDefaultDrawing(false);
  answers->SetScrollBars(ssNone);
  answers->SetColor(clSilver);
  // goAlwaysShowEditor together with goEditing keeps an editor on the current cell without a key
  // press or click to open it.
  answers->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goEditing |
                      goAlwaysShowEditor);
  // Six rows of 16 pixels plus a line each make 102, and the extra 4 bring the height to 106.
  answers->setFixedSize(310, 6 * 17 + 4);
  answers->SetCells(0, 0, W("Русский"));
  answers->SetCells(1, 0, W("Английский"));
  const char* prompts[] = {"дом", "дерево", "кошка", "собака", "книга"};
  // Row 0 is the header, so row r takes prompt r - 1; five prompts fill rows 1 to 5.
  for (int r = 1; r < 6; ++r) answers->SetCells(0, r, W(prompts[r - 1]));
  answers->SetCells(1, 1, "house");
  answers->OnDrawCell = [answers](QObject*, int32_t c, int32_t r, const QRect& rect, TGridDrawState s) {
    DrawAnswerCell(answers, c, r, rect, s);
  };
  // Refuses the prompt column, which leaves only the answers open to selection and editing.
  answers->OnSelectCell = [](QObject*, int32_t c, int32_t, bool& ok) { ok = c != 0; };
  // Sets up the cell's editor as a pick list as wide as its column, which is 152 for column 1.
  answers->OnGetDataType = [answers](QWidget*, int32_t c, int32_t, TIntegerEdit* ed) {
    ed->SetEditorKind(answers->ColWidths(c), 2, "book;cat;dog;house;tree;");
  };
  answers->SetCol(1);
  // Row 2 is the first without an answer, as row 1 already holds "house".
  answers->SetRow(2);
  // Spans three layout rows so that it stands beside both grids and the label between them.
  lay->addWidget(answers, 1, 1, 3, 1, Qt::AlignTop);

  window.resize(700, 420);
  window.show();
  window.activateWindow();
  // Passing answers as the context cancels the call if the grid is destroyed first.
  QTimer::singleShot(100, answers, [answers, open = args.contains("--open-list")] {
    answers->setFocus();
    answers->UpdateCellEditor();  // the editor exists once the window does
    // The editor may be absent or of another type, so both are tested before the list is opened.
    if (open && answers->CellEditor() && answers->CellEditor()->AsIntegerEdit())
      answers->CellEditor()->AsIntegerEdit()->DropDown();
  });
  const int quit = args.indexOf("--quit-after");
  // A value that is not a number reads as 0 and quits as soon as the event loop starts; a missing
  // value is ignored.
  if (quit >= 0 && quit + 1 < args.size()) QTimer::singleShot(args[quit + 1].toInt(), &app, &QApplication::quit);
  return app.exec();
}
