// The grid engine: layout and hit testing, counts and limits, keyboard and
// mouse, the selection timer, sizing and moving, painting states and the
// plain line editor's cycle inside a dialog.
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <map>

#include "colors.h"
#include "grid.h"
#include "stringgrid.h"

namespace {

// A grid without frame or scroll bars, so client and widget coincide.
template <class Grid>
void MakeBare(Grid& g, int w, int h) {
  g.SetBorderStyle(bsNone);
  g.SetScrollBars(ssNone);
  g.resize(w, h);
}

bool ShowActiveWindow(QWidget* w) {
  w->show();
  w->activateWindow();
  return QTest::qWaitForWindowActive(w);
}

QPoint Center(TZephCustomGrid& g, int c, int r) { return g.CellRect(c, r).center(); }

void Press(TZephCustomGrid& g, QPoint p, Qt::KeyboardModifiers m = {}) {
  QTest::mousePress(g.viewport(), Qt::LeftButton, m, p);
}

void Release(TZephCustomGrid& g, QPoint p) { QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, p); }

void Move(TZephCustomGrid& g, QPoint p) {
  QMouseEvent e(QEvent::MouseMove, p, g.viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(g.viewport(), &e);
}

void Wheel(QWidget* target, int delta) {
  QWheelEvent e(QPointF(5, 5), QPointF(target->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &e);
}

void Key(int key, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), m); }

// A dialog with a default button, for keys that must not leave the grid.
template <class Grid>
struct TDialogHost {
  QDialog dlg;
  Grid* grid;
  QPushButton* ok;
  QPushButton* other;
  int okClicks = 0;
  TDialogHost() {
    auto* lay = new QVBoxLayout(&dlg);
    grid = new Grid(&dlg);
    lay->addWidget(grid);
    auto* row = new QHBoxLayout;
    ok = new QPushButton("OK", &dlg);
    other = new QPushButton("Other", &dlg);
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(other);
    lay->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
    dlg.resize(400, 300);
  }
  bool Show() {
    dlg.show();
    dlg.activateWindow();
    return QTest::qWaitForWindowActive(&dlg);
  }
};

}  // namespace

class GridTest : public QObject {
  Q_OBJECT
 private slots:
  void defaults();
  void layoutAndHitTesting();
  void rowCountTable();
  void limitsRaiseAndChangeNothing();
  void topRowIsClamped();
  void keyboardNavigation();
  void dialogKeysOfAPlainGrid();
  void selectionTimerOnlyWhileSelectingOrMoving();
  void columnSizingAndMoving();
  void wheelAccumulatesNotches();
  void drawStatesAndFailingHandlers();
  void plainEditorCycleInDialog();
  void typingOnTheGridOpensTheEditor();
  void editorFollowsScrolling();
  void doubleClickAcrossGridPress();
  void pageStepsAndTopRowAfterShrinking();
  void rowSelectGridLeavesTabToTheDialog();
};

void GridTest::defaults() {
  TZephDrawGrid g;
  QCOMPARE(g.ColCount(), 5);
  QCOMPARE(g.RowCount(), 5);
  QCOMPARE(g.FixedCols(), 1);
  QCOMPARE(g.FixedRows(), 1);
  QCOMPARE(g.DefaultColWidth(), 64);
  QCOMPARE(g.DefaultRowHeight(), 24);
  QCOMPARE(g.Options(), kDefaultGridOptions);
  QCOMPARE(g.size(), QSize(320, 120));
  QCOMPARE(g.Col(), 1);
  QCOMPARE(g.Row(), 1);
  QCOMPARE(g.FixedColor(), clBtnFace);
  QCOMPARE(g.Color(), clWindow);
  QVERIFY(g.DefaultDrawing());
  QVERIFY(g.TabStop());
  QVERIFY(!g.EditorMode());
  QCOMPARE(g.EditorCol(), -1);
  // goRowSelect drops goAlwaysShowEditor.
  g.SetOptions(g.Options() | goEditing | goAlwaysShowEditor | goRowSelect);
  QVERIFY(!(g.Options() & goAlwaysShowEditor));
}

void GridTest::layoutAndHitTesting() {
  TZephDrawGrid g;
  MakeBare(g, 400, 200);
  // Each line is followed by a 1-pixel grid line.
  QCOMPARE(g.CellRect(0, 0), QRect(0, 0, 64, 24));
  QCOMPARE(g.CellRect(1, 0), QRect(65, 0, 64, 24));
  QCOMPARE(g.CellRect(1, 1), QRect(65, 25, 64, 24));
  QCOMPARE(g.CellRect(4, 4), QRect(260, 100, 64, 24));
  QVERIFY(g.CellRect(5, 0).isEmpty());
  QVERIFY(g.CellRect(-1, 0).isEmpty());
  struct {
    QPoint p;
    TGridCoord c;
  } hits[] = {
      {{0, 0}, {0, 0}},      {{64, 24}, {0, 0}},  // a line belongs to the cell before it
      {{65, 25}, {1, 1}},    {{324, 124}, {4, 4}}, {{325, 10}, {-1, -1}},  // beyond the last column
      {{10, 125}, {-1, -1}}, {{-1, 5}, {-1, -1}},
  };
  for (const auto& h : hits) {
    const TGridCoord c = g.MouseCoord(h.p.x(), h.p.y());
    QVERIFY2(c == h.c, qPrintable(QString("%1,%2 -> %3,%4").arg(h.p.x()).arg(h.p.y()).arg(c.X).arg(c.Y)));
  }
  QCOMPARE(g.VisibleColCount(), 4);
  QCOMPARE(g.VisibleRowCount(), 4);

  // A cell shown in part is cut where the grid ends; one not shown is empty.
  g.resize(200, 60);
  QCOMPARE(g.CellRect(3, 1), QRect(195, 25, 5, 24));
  QCOMPARE(g.CellRect(1, 2), QRect(65, 50, 64, 10));
  QVERIFY(g.CellRect(4, 1).isEmpty());
  QCOMPARE(g.VisibleColCount(), 2);
  QCOMPARE(g.VisibleRowCount(), 1);

  // Scrolled: fixed lines stay, the scrolled ones move.
  g.resize(400, 200);
  g.SetColCount(10);
  g.SetLeftCol(3);
  QCOMPARE(g.CellRect(0, 1), QRect(0, 25, 64, 24));
  QVERIFY(g.CellRect(1, 1).isEmpty());
  QCOMPARE(g.CellRect(3, 1), QRect(65, 25, 64, 24));
  QVERIFY(g.MouseCoord(70, 30) == (TGridCoord{3, 1}));
}

void GridTest::rowCountTable() {
  struct Case {
    int32_t value, rowCount, fixedRows, row;
  } cases[] = {
      {5, 5, 1, 4},   // equal: nothing
      {3, 3, 1, 2},   // the current row comes back inside
      {2, 2, 1, 1},
      {1, 1, 0, 0},   // the fixed row goes; the current cell starts again at (FixedCols, 0)
      {0, 1, 0, 0},   // 0 or less counts as 1
      {-7, 1, 0, 0},
      {8, 8, 1, 4},   // growing keeps the current cell
  };
  for (const Case& c : cases) {
    TZephDrawGrid g;
    g.SetRow(4);
    g.SetRowHeights(2, 40);
    g.SetRowCount(c.value);
    QString at = QString("SetRowCount(%1)").arg(c.value);
    QVERIFY2(g.RowCount() == c.rowCount, qPrintable(at));
    QVERIFY2(g.FixedRows() == c.fixedRows, qPrintable(at));
    QVERIFY2(g.Row() == c.row, qPrintable(at));
    QVERIFY2(g.TopRow() >= g.FixedRows() && g.TopRow() < g.RowCount(), qPrintable(at));
    if (c.rowCount > 5) {
      QCOMPARE(g.RowHeights(7), 24);  // added rows take the default height
      QCOMPARE(g.RowHeights(2), 40);
    }
  }
}

void GridTest::limitsRaiseAndChangeNothing() {
  TZephDrawGrid g;
  auto expectError = [](const std::function<void()>& f, const char* text) {
    try {
      f();
    } catch (const EInvalidGridOperation& e) {
      return QString(e.what()) == text;
    }
    return false;
  };
  QVERIFY(expectError([&] { g.SetRowCount(134217726); }, "Grid too large for operation"));
  QVERIFY(expectError([&] { g.SetColCount(200000000); }, "Grid too large for operation"));
  QVERIFY(expectError([&] { g.SetColWidths(5, 10); }, "Grid index out of range"));
  QVERIFY(expectError([&] { g.SetRowHeights(-1, 10); }, "Grid index out of range"));
  QVERIFY(expectError([&] { g.SetCol(7); }, "Grid index out of range"));
  QVERIFY(expectError([&] { g.SetRow(-2); }, "Grid index out of range"));
  QVERIFY(expectError([&] { g.SetFixedRows(5); }, "Fixed row count must be less than row count"));
  QCOMPARE(g.RowCount(), 5);
  QCOMPARE(g.ColCount(), 5);
  QCOMPARE(g.Col(), 1);
  QCOMPARE(g.Row(), 1);
  QCOMPARE(g.FixedRows(), 1);
  QCOMPARE(g.ColWidths(5), 64);  // outside the counts: the default
}

void GridTest::topRowIsClamped() {
  TZephDrawGrid g;
  MakeBare(g, 200, 4 * 25 + 25);  // the fixed row and four whole rows
  g.SetRowCount(20);
  int changes = 0;
  g.OnTopLeftChanged = [&](QObject*) { ++changes; };
  g.SetTopRow(0);
  g.SetTopRow(-5);
  QCOMPARE(g.TopRow(), 1);
  QCOMPARE(changes, 0);
  g.SetTopRow(10);
  QCOMPARE(g.TopRow(), 10);
  QCOMPARE(changes, 1);
  QCOMPARE(g.VisibleRowCount(), 4);
  g.SetTopRow(50);
  QCOMPARE(g.TopRow(), 19);
  QCOMPARE(g.VisibleRowCount(), 1);
  QVERIFY(!g.grab().isNull());  // painting the last row alone is fine
}

void GridTest::keyboardNavigation() {
  QWidget w;
  auto* g = new TZephDrawGrid(&w);
  MakeBare(*g, 6 * 65, 4 * 25 + 25);
  g->SetColCount(6);
  g->SetRowCount(8);
  g->SetOptions(g->Options() | goTabs);
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  g->setFocus();
  QVERIFY(g->hasFocus());
  struct Case {
    TGridCoord from;
    int key;
    Qt::KeyboardModifiers mods;
    TGridCoord to;
  } cases[] = {
      {{1, 1}, Qt::Key_Down, {}, {1, 2}},
      {{1, 1}, Qt::Key_Up, {}, {1, 1}},
      {{1, 1}, Qt::Key_Right, {}, {2, 1}},
      {{3, 1}, Qt::Key_Home, {}, {1, 1}},
      {{1, 1}, Qt::Key_End, {}, {5, 1}},
      {{2, 3}, Qt::Key_End, Qt::ControlModifier, {5, 7}},
      {{2, 3}, Qt::Key_Home, Qt::ControlModifier, {1, 1}},
      {{1, 1}, Qt::Key_PageDown, {}, {1, 4}},  // by the last whole row minus the top row
      {{1, 7}, Qt::Key_PageUp, {}, {1, 4}},
      {{5, 1}, Qt::Key_Tab, {}, {1, 2}},
      {{1, 1}, Qt::Key_Backtab, Qt::ShiftModifier, {5, 7}},
      {{2, 2}, Qt::Key_Tab, Qt::AltModifier, {2, 2}},
  };
  for (const Case& c : cases) {
    g->SetTopRow(1);
    g->SetCol(c.from.X);
    g->SetRow(c.from.Y);
    QTest::keyClick(g, Qt::Key(c.key), c.mods);
    const QString at = QString("key %1 from %2,%3 -> %4,%5").arg(c.key).arg(c.from.X).arg(c.from.Y).arg(g->Col()).arg(g->Row());
    QVERIFY2(g->Col() == c.to.X && g->Row() == c.to.Y, qPrintable(at));
  }
  // Ctrl+Down scrolls without moving the current cell.
  g->SetRow(1);
  QTest::keyClick(g, Qt::Key_Down, Qt::ControlModifier);
  QCOMPARE(g->TopRow(), 2);
  QCOMPARE(g->Row(), 1);

  // A refused cell changes nothing; OnKeyDown can swallow a key.
  g->SetTopRow(1);
  g->SetCol(1);
  g->OnSelectCell = [](QObject*, int32_t c, int32_t, bool& ok) { ok = c != 2; };
  QTest::keyClick(g, Qt::Key_Right);
  QCOMPARE(g->Col(), 1);
  g->OnKeyDown = [](QObject*, uint16_t& key, TShiftState) {
    if (key == VK_DOWN) key = 0;
  };
  QTest::keyClick(g, Qt::Key_Down);
  QCOMPARE(g->Row(), 1);
}

void GridTest::dialogKeysOfAPlainGrid() {
  // Without goEditing, Enter and Esc are the dialog's.
  TDialogHost<TZephDrawGrid> h;
  QVERIFY(h.Show());
  h.grid->setFocus();
  QTest::keyClick(h.grid, Qt::Key_Return);
  QCOMPARE(h.okClicks, 1);
  QSignalSpy rejected(&h.dlg, &QDialog::rejected);
  QTest::keyClick(h.grid, Qt::Key_Escape);
  QCOMPARE(rejected.count(), 1);
}

void GridTest::selectionTimerOnlyWhileSelectingOrMoving() {
  QWidget w;
  auto* g = new TZephDrawGrid(&w);
  MakeBare(*g, 5 * 65, 5 * 25);
  g->SetRowCount(30);
  g->SetOptions(g->Options() | goRowMoving);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));

  // Selecting: the timer runs and, with the mouse below the grid, extends the
  // selection and scrolls.
  Press(*g, Center(*g, 1, 1));
  QCOMPARE(g->GridState(), gsSelecting);
  QVERIFY(g->SelectionTimerActive());
  Move(*g, QPoint(70, g->viewport()->height() + 20));
  QTRY_VERIFY(g->TopRow() > 3);
  Release(*g, QPoint(70, g->viewport()->height() + 20));
  QVERIFY(!g->SelectionTimerActive());
  QCOMPARE(g->GridState(), gsNormal);
  const int32_t top = g->TopRow();
  QVERIFY(g->Selection().Bottom >= top);
  QCOMPARE(g->Selection().Top, 1);
  QTest::qWait(3 * TZephCustomGrid::kSelectionTimerMs);
  QCOMPARE(g->TopRow(), top);  // nothing ticks any more

  // Moving a row runs it too.
  g->SetTopRow(1);
  Press(*g, Center(*g, 0, 2));
  QCOMPARE(g->GridState(), gsRowMoving);
  QVERIFY(g->SelectionTimerActive());
  Release(*g, Center(*g, 0, 2));
  QVERIFY(!g->SelectionTimerActive());

  // An editing grid never selects with the mouse: no timer.
  g->SetOptions(g->Options() | goEditing | goAlwaysShowEditor);
  Press(*g, Center(*g, 2, 2));
  QCOMPARE(g->GridState(), gsNormal);
  QVERIFY(!g->SelectionTimerActive());
  Release(*g, Center(*g, 2, 2));
  QCOMPARE(g->Col(), 2);
  QCOMPARE(g->Row(), 2);
}

void GridTest::columnSizingAndMoving() {
  QWidget w;
  auto* g = new TStringGrid(&w);
  MakeBare(*g, 6 * 65, 4 * 25);
  g->SetOptions(g->Options() | goColSizing | goColMoving);
  const char* texts[] = {"a", "b", "c", "d"};
  for (int c = 1; c <= 4; ++c) g->SetCells(c, 1, texts[c - 1]);
  std::vector<std::pair<int, int>> moved;
  g->OnColumnMoved = [&](QObject*, int32_t from, int32_t to) { moved.emplace_back(from, to); };
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));

  // Sizing by the line behind column 1, in the fixed row.
  const int lineEnd = g->CellRect(1, 0).right() + 1;
  Press(*g, QPoint(lineEnd, 10));
  QCOMPARE(g->GridState(), gsColSizing);
  Move(*g, QPoint(lineEnd + 21, 10));
  Release(*g, QPoint(lineEnd + 21, 10));
  QCOMPARE(g->ColWidths(1), 64 + 21);
  QCOMPARE(g->GridState(), gsNormal);

  // Moving column 2 to column 4 carries its cells and width.
  g->SetColWidths(2, 50);
  Press(*g, Center(*g, 2, 0));
  QCOMPARE(g->GridState(), gsColMoving);
  Move(*g, Center(*g, 4, 0));
  Release(*g, Center(*g, 4, 0));
  QCOMPARE(moved.size(), size_t(1));
  QCOMPARE(moved[0], std::make_pair(2, 4));
  QCOMPARE(QString::fromStdString(g->GetCells(1, 1) + g->GetCells(2, 1) + g->GetCells(3, 1) + g->GetCells(4, 1)),
           QString("acdb"));
  QCOMPARE(g->ColWidths(4), 50);
}

void GridTest::wheelAccumulatesNotches() {
  QWidget w;
  auto* g = new TZephDrawGrid(&w);
  MakeBare(*g, 200, 200);
  g->SetRowCount(10);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  // A touchpad's small steps make one notch together.
  Wheel(g->viewport(), -40);
  Wheel(g->viewport(), -40);
  QCOMPARE(g->Row(), 1);
  Wheel(g->viewport(), -40);
  QCOMPARE(g->Row(), 2);
  Wheel(g->viewport(), -240);
  QCOMPARE(g->Row(), 4);
  // Turning back starts a fresh notch.
  Wheel(g->viewport(), -60);
  Wheel(g->viewport(), 120);
  QCOMPARE(g->Row(), 3);
  // Never above the first non-fixed row; a handler may take the turn.
  Wheel(g->viewport(), 1200);
  QCOMPARE(g->Row(), 1);
  g->OnMouseWheelDown = [](QObject*, TShiftState, QPoint, bool& handled) { handled = true; };
  Wheel(g->viewport(), -120);
  QCOMPARE(g->Row(), 1);
}

void GridTest::drawStatesAndFailingHandlers() {
  QWidget w;
  auto* g = new TZephDrawGrid(&w);
  MakeBare(*g, 3 * 65, 3 * 25);
  g->SetColCount(3);
  g->SetRowCount(3);
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  g->setFocus();
  std::map<std::pair<int, int>, int> states;
  g->OnDrawCell = [&](QObject*, int32_t c, int32_t r, const QRect& rect, TGridDrawState s) {
    states[{c, r}] = s;
    QVERIFY(rect == g->CellRect(c, r));
    QVERIFY(g->Canvas() != nullptr);
    if (c == 1 && r == 2) throw std::runtime_error("draw failed");
  };
  g->SetSelection({1, 1, 2, 1});  // anchor (1,1), current (2,1)
  g->grab();
  QCOMPARE(states[std::make_pair(0, 0)], int(gdFixed));
  QCOMPARE(states[std::make_pair(1, 0)], int(gdFixed));
  QCOMPARE(states[std::make_pair(1, 1)], int(gdSelected));
  QCOMPARE(states[std::make_pair(2, 1)], int(gdSelected | gdFocused));
  QCOMPARE(states[std::make_pair(2, 2)], 0);  // after the raising cell
  QVERIFY(states.count(std::make_pair(1, 2)));

  // Default drawing fills the selected cell that is not focused with the highlight.
  const QImage img = g->grab().toImage();
  QCOMPARE(img.pixelColor(g->CellRect(1, 1).center()), toQColor(clHighlight));
  QCOMPARE(img.pixelColor(g->CellRect(2, 2).topLeft() + QPoint(3, 3)), toQColor(clWindow));
  QCOMPARE(img.pixelColor(g->CellRect(0, 2).center()), toQColor(clBtnFace));

  // While the editor is wanted, it covers the focused cell: no draw-cell call.
  g->SetOptions(g->Options() | goEditing);
  g->SetEditorMode(true);
  states.clear();
  g->grab();
  QVERIFY(!states.count({g->Col(), g->Row()}));
  QVERIFY(states.count({1, 1}));
}

void GridTest::plainEditorCycleInDialog() {
  TDialogHost<TStringGrid> h;
  TStringGrid* g = h.grid;
  g->SetOptions(g->Options() | goEditing);
  g->SetCells(1, 1, "old");
  g->SetCells(1, 2, "next");
  std::vector<std::string> committed;
  g->OnSetEditText = [&](QObject*, int32_t c, int32_t r, const std::string& v) {
    committed.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + v);
  };
  QVERIFY(h.Show());
  g->setFocus();

  // Enter opens the editor on the cell, all selected; typing commits each change.
  Key(Qt::Key_Return);
  QVERIFY(g->EditorMode());
  QVERIFY(g->CellEditor() && g->CellEditor()->Placed());
  auto* edit = dynamic_cast<TInplaceEdit*>(g->CellEditor());
  QVERIFY(edit);
  QCOMPARE(edit->text(), QString("old"));
  QCOMPARE(edit->selectedText(), QString("old"));
  QCOMPARE(QApplication::focusWidget(), edit);
  QCOMPARE(edit->geometry(), g->CellRect(1, 1));
  QTest::keyClicks(edit, "xy");
  QCOMPARE(g->GetCells(1, 1), std::string("xy"));
  QCOMPARE(committed, (std::vector<std::string>{"1,1=x", "1,1=xy"}));

  // Esc and the page keys stay with the grid; the dialog stays open.
  QSignalSpy rejected(&h.dlg, &QDialog::rejected);
  Key(Qt::Key_Escape);
  Key(Qt::Key_PageUp);
  QCOMPARE(rejected.count(), 0);
  QVERIFY(h.dlg.isVisible());

  // Enter in the editor closes it and presses no button; the grid keeps the focus.
  Key(Qt::Key_Return);
  QCOMPARE(h.okClicks, 0);
  QVERIFY(!g->EditorMode());
  QVERIFY(!edit->Placed());
  QCOMPARE(QApplication::focusWidget(), g);

  // Down in an open editor commits and moves; the editor closes (not always shown).
  Key(Qt::Key_F2);
  QVERIFY(g->EditorMode());
  QCOMPARE(edit->selectedText(), QString());  // F2: caret at the end
  QCOMPARE(edit->cursorPosition(), 2);
  Key(Qt::Key_Z);
  Key(Qt::Key_Down);
  QCOMPARE(g->Row(), 2);
  QCOMPARE(g->GetCells(1, 1), std::string("xyz"));
  QVERIFY(!g->EditorMode());
  QCOMPARE(h.okClicks, 0);
}

void GridTest::typingOnTheGridOpensTheEditor() {
  TDialogHost<TStringGrid> h;
  TStringGrid* g = h.grid;
  g->SetOptions(g->Options() | goEditing);
  g->SetCells(2, 1, "abc");
  QVERIFY(h.Show());
  g->setFocus();
  g->SetCol(2);
  QTest::keyClicks(g, "q");
  QVERIFY(g->EditorMode());
  auto* edit = dynamic_cast<TInplaceEdit*>(g->CellEditor());
  QVERIFY(edit);
  QCOMPARE(edit->text(), QString("q"));  // the loaded text was all selected
  QCOMPARE(g->GetCells(2, 1), std::string("q"));
  Key(Qt::Key_W);
  QCOMPARE(g->GetCells(2, 1), std::string("qw"));
}

void GridTest::editorFollowsScrolling() {
  QWidget w;
  auto* g = new TStringGrid(&w);
  MakeBare(*g, 2 * 65, 4 * 25);
  g->SetColCount(2);
  g->SetRowCount(12);
  g->SetOptions(g->Options() | goEditing | goAlwaysShowEditor);
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  g->setFocus();
  g->SetRow(2);
  TInplaceEditor* ed = g->CellEditor();
  QVERIFY(ed && ed->Placed());
  QCOMPARE(ed->EditorWindow()->geometry(), g->CellRect(1, 2));
  g->SetTopRow(2);
  QCOMPARE(ed->EditorWindow()->geometry(), g->CellRect(1, 2));
  QCOMPARE(g->CellRect(1, 2).top(), 25);
  g->SetTopRow(5);  // row 2 scrolled out: hidden, the focus stays in the grid
  QVERIFY(!ed->Placed());
  QVERIFY(g->hasFocus() || ed->ContainsFocus());
  g->SetTopRow(1);
  QVERIFY(ed->Placed());
  QCOMPARE(QApplication::focusWidget(), ed->TextField());
}

void GridTest::doubleClickAcrossGridPress() {
  QWidget w;
  auto* g = new TStringGrid(&w);
  MakeBare(*g, 5 * 65, 5 * 25);
  g->SetOptions(g->Options() | goEditing | goAlwaysShowEditor);
  int dbl = 0;
  g->OnDblClick = [&](QObject* s) {
    QCOMPARE(s, static_cast<QObject*>(g));
    ++dbl;
  };
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  g->setFocus();
  auto send = [](QWidget* to, QEvent::Type type, QPoint p, quint64 t) {
    QMouseEvent e(type, p, to->mapToGlobal(p), Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    e.setTimestamp(t);
    QApplication::sendEvent(to, &e);
  };
  // A press on another cell moves the editor there; a press on the editor
  // soon after is the second click of a double click.
  const QPoint p = Center(*g, 3, 2);
  send(g->viewport(), QEvent::MouseButtonPress, p, 10000);
  send(g->viewport(), QEvent::MouseButtonRelease, p, 10050);
  QCOMPARE(g->Col(), 3);
  QWidget* ed = g->CellEditor()->EditorWindow();
  QCOMPARE(ed->geometry(), g->CellRect(3, 2));
  send(ed, QEvent::MouseButtonPress, QPoint(5, 5), 10100);
  send(ed, QEvent::MouseButtonRelease, QPoint(5, 5), 10150);
  QCOMPARE(dbl, 1);
  // Long after, or a second time, it is a plain press.
  send(ed, QEvent::MouseButtonPress, QPoint(5, 5), 10200);
  QCOMPARE(dbl, 1);
  send(g->viewport(), QEvent::MouseButtonPress, Center(*g, 1, 1), 20000);
  send(g->viewport(), QEvent::MouseButtonRelease, Center(*g, 1, 1), 20010);
  send(g->CellEditor()->EditorWindow(), QEvent::MouseButtonPress, QPoint(5, 5), 20000 + QApplication::doubleClickInterval() + 1);
  QCOMPARE(dbl, 1);
}

void GridTest::pageStepsAndTopRowAfterShrinking() {
  QWidget w;
  auto* g = new TZephDrawGrid(&w);
  MakeBare(*g, 2 * 65, 5 * 25 + 10);  // the fixed row, four whole rows and a part
  g->SetColCount(2);
  g->SetRowCount(30);
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  g->setFocus();
  QCOMPARE(g->VisibleRowCount(), 4);
  QTest::keyClick(g, Qt::Key_PageDown);
  QCOMPARE(g->Row(), 4);
  QCOMPARE(g->TopRow(), 4);
  QTest::keyClick(g, Qt::Key_PageDown);
  QCOMPARE(g->Row(), 7);
  QTest::keyClick(g, Qt::Key_PageUp);
  QCOMPARE(g->Row(), 4);
  QCOMPARE(g->TopRow(), 4);

  // Ctrl+Right and Ctrl+Left move by the columns' page the same way.
  g->SetColCount(12);
  g->resize(4 * 65 + 30, g->height());  // the fixed column, three whole columns and a part
  QCOMPARE(g->VisibleColCount(), 3);
  g->SetRow(1);
  QTest::keyClick(g, Qt::Key_Right, Qt::ControlModifier);
  QCOMPARE(g->Col(), 3);
  QCOMPARE(g->LeftCol(), 3);
  QTest::keyClick(g, Qt::Key_Left, Qt::ControlModifier);
  QCOMPARE(g->Col(), 1);
  QCOMPARE(g->LeftCol(), 1);

  // Shrinking the rows below the top row moves it, and says so.
  g->SetTopRow(20);
  int changes = 0;
  g->OnTopLeftChanged = [&](QObject*) { ++changes; };
  g->SetRowCount(10);
  QVERIFY(g->TopRow() <= 9);
  QCOMPARE(changes, 1);
  g->SetRowCount(40);  // the top row stays: nothing to say
  QCOMPARE(changes, 1);
}

void GridTest::rowSelectGridLeavesTabToTheDialog() {
  QWidget w;
  auto* lay = new QVBoxLayout(&w);
  auto* g = new TZephDrawGrid(&w);
  auto* next = new QPushButton("next", &w);
  lay->addWidget(g);
  lay->addWidget(next);
  g->SetOptions(g->Options() | goTabs | goRowSelect);
  QVERIFY(ShowActiveWindow(&w));
  g->setFocus();
  const int32_t row = g->Row();
  QTest::keyClick(g, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(next));
  QCOMPARE(g->Row(), row);
  // Without goRowSelect the grid keeps the tab for its cells.
  g->SetOptions((g->Options() & ~goRowSelect));
  g->setFocus();
  const int32_t col = g->Col();
  QTest::keyClick(g, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(g));
  QCOMPARE(g->Col(), col + 1);
}

QTEST_MAIN(GridTest)
#include "grid_qtest.moc"
