// The string grids: the answer grid's edit cycle as its dialog sees it (an
// event recorder on a training-shaped grid inside a dialog), the cells and
// their row and column views, and the titled grid's end-of-editing event.
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "cp1251.h"
#include "integeredit.h"
#include "qtext.h"
#include "stringgrid.h"

namespace {

QString Q(const std::string& cp1251) { return ToQString(cp1251); }

// Logs every grid event with its arguments.
struct TEventRecorder {
  QStringList log;
  bool refuseCol0 = true;
  std::function<void(int32_t, int32_t, std::string&)> onChanged;  // extra behaviour of OnGridCellChanged
  std::function<void(int32_t, int32_t, std::string&)> onCheck;

  void Attach(TZephStringGrid* g) {
    g->OnSelectCell = [this](QObject*, int32_t c, int32_t r, bool& ok) {
      log << QString("SelectCell %1,%2").arg(c).arg(r);
      if (refuseCol0 && c == 0) ok = false;
    };
    g->OnGetEditText = [this](QObject*, int32_t c, int32_t r, std::string&) {
      log << QString("GetEditText %1,%2").arg(c).arg(r);
    };
    g->OnGetDataType = [this, g](QWidget* sender, int32_t c, int32_t r, TIntegerEdit* ed) {
      QVERIFY(sender == g);
      QVERIFY(ed != nullptr);
      log << QString("GetDataType %1,%2").arg(c).arg(r);
      ed->SetEditorKind(g->ColWidths(c), 2, "b;a;c;");
    };
    g->OnGridCellChanged = [this](QObject*, int32_t c, int32_t r, std::string& v) {
      log << QString("GridCellChanged %1,%2 '%3'").arg(c).arg(r).arg(Q(v));
      if (onChanged) onChanged(c, r, v);
    };
    g->OnCheckSetEditEvent = [this](QObject*, int32_t c, int32_t r, std::string& v) {
      log << QString("CheckSetEdit %1,%2 '%3'").arg(c).arg(r).arg(Q(v));
      if (onCheck) onCheck(c, r, v);
    };
    g->OnSetEditText = [this](QObject*, int32_t c, int32_t r, const std::string& v) {
      log << QString("SetEditText %1,%2 '%3'").arg(c).arg(r).arg(Q(v));
    };
    g->OnKeyDown = [this](QObject*, uint16_t& key, TShiftState) { log << QString("KeyDown %1").arg(key); };
    g->OnClick = [this](QObject*) { log << "Click"; };
    g->OnMouseDown = [this](QObject*, TMouseButton, TShiftState, int, int) { log << "MouseDown"; };
    g->OnTopLeftChanged = [this](QObject*) { log << "TopLeftChanged"; };
  }
  QStringList Take() {
    QStringList l = log;
    log.clear();
    return l;
  }
};

// The training dialog's grid: 2 columns, 1 fixed row, no fixed column, the
// editor always shown, owner-drawn, inside a dialog with a default button.
struct TTrainingHost {
  TEventRecorder rec;  // outlives the dialog, whose teardown may still report
  QDialog dlg;
  TZephStringGrid* grid;
  QPushButton* ok;
  QPushButton* other;
  int okClicks = 0;

  explicit TTrainingHost(int rows = 4) {
    auto* lay = new QVBoxLayout(&dlg);
    grid = new TZephStringGrid(&dlg);
    lay->addWidget(grid);
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton("OK", &dlg);
    ok->setDefault(true);
    other = new QPushButton("Other", &dlg);
    buttons->addWidget(ok);
    buttons->addWidget(other);
    lay->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
    TZephStringGrid& g = *grid;
    g.SetColCount(2);
    g.SetFixedCols(0);
    g.SetRowCount(rows);
    g.SetColWidths(0, 150);
    g.SetColWidths(1, 152);
    g.SetDefaultRowHeight(16);
    g.SetDefaultDrawing(false);
    g.SetScrollBars(ssNone);
    g.SetColor(clSilver);
    g.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goEditing |
                 goAlwaysShowEditor);
    g.setMinimumSize(310, 120);
    for (int r = 1; r < rows; ++r) g.SetCells(0, r, "p" + std::to_string(r));
    rec.Attach(grid);
    g.SetCol(1);  // as the dialog's creation does
    rec.Take();
  }
  bool Show() {
    dlg.show();
    dlg.activateWindow();
    if (!QTest::qWaitForWindowActive(&dlg)) return false;
    grid->setFocus();
    return true;
  }
  TIntegerEdit* Editor() const { return grid->CellEditor() ? grid->CellEditor()->AsIntegerEdit() : nullptr; }
};

// The dialog's outside scroll bar: only the learner's actions scroll the grid.
struct TOutsideBar {
  QScrollBar* bar;
  explicit TOutsideBar(TTrainingHost& h) : bar(new QScrollBar(Qt::Vertical, &h.dlg)) {
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setRange(0, h.grid->RowCount() - 1);
    TZephStringGrid* g = h.grid;
    QObject::connect(bar, &QAbstractSlider::actionTriggered, g, [this, g](int) {
      g->SetTopRow(std::max(1, bar->sliderPosition()));
    });
  }
  void ScrollTo(int top) {
    bar->setSliderPosition(top);
    bar->triggerAction(QAbstractSlider::SliderMove);
  }
};

void Key(int key, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), m); }
void Type(const char* s) { QTest::keyClicks(QApplication::focusWidget(), s); }

}  // namespace

class StringGridTest : public QObject {
  Q_OBJECT
 private slots:
  void firstFocusLoadsTheEditor();
  void commitBeforeLoad();
  void vetoChangesNothing();
  void pressOnAnotherCell();
  void setCellsReloadsOutsideAnEditOnly();
  void longTextsAreCutTo255();
  void checkHandlerReplacesTheStoredText();
  void keysNeverReachTheDialog();
  void outsideClickCommits();
  void pickListOpenAndChoose();
  void refillAfterBlockChange();
  void editorBoxDoubleClickAndOpenEnter();
  void defaultDrawingTextOffset();
  void viewsOfRowsAndColumns();
  void clearingTheCurrentRowRepaintsAndReloads();
  void updateBracketDefersRepaint();
  void rowMoveCarriesCells();
  void endOfCellEditing();
  void scrolledOutRowKeepsKeysInTheGrid();
  void scrolledBackEditorSelectsItsText();
  void scrolledOutFaultsThroughABlockChange();
  void editorTakesTheGridsFont();
};

void StringGridTest::firstFocusLoadsTheEditor() {
  TTrainingHost h;
  QVERIFY(!h.grid->CellEditor());  // no editor before the window exists
  QVERIFY(h.Show());
  QCOMPARE(h.rec.Take(), QStringList({"GetEditText 1,1", "GetDataType 1,1"}));
  TIntegerEdit* ed = h.Editor();
  QVERIFY(ed);
  QVERIFY(ed->Placed());
  QCOMPARE(ed->geometry(), h.grid->CellRect(1, 1));
  QCOMPARE(QApplication::focusWidget(), ed->Edit());
  QCOMPARE(ed->EditorKind(), uint8_t(2));
  QCOMPARE(h.grid->EditorCol(), 1);
  QCOMPARE(h.grid->EditorRow(), 1);
}

void StringGridTest::commitBeforeLoad() {
  TTrainingHost h;
  QVERIFY(h.Show());
  h.rec.Take();
  Type("ab");
  QCOMPARE(h.rec.Take(), QStringList({"GridCellChanged 1,1 'a'", "SetEditText 1,1 'a'", "GridCellChanged 1,1 'ab'",
                                      "SetEditText 1,1 'ab'"}));
  QCOMPARE(h.grid->GetCells(1, 1), std::string("ab"));
  // Down: the check of the cell left comes before anything of the next one.
  Key(Qt::Key_Down);
  QCOMPARE(h.rec.Take(), QStringList({"KeyDown 40", "SelectCell 1,2", "CheckSetEdit 1,1 'ab'", "GetEditText 1,2",
                                      "GetDataType 1,2", "GridCellChanged 1,2 ''", "Click"}));
  QCOMPARE(h.grid->Row(), 2);
  QCOMPARE(h.Editor()->GetText(), std::string());
  QCOMPARE(h.Editor()->geometry(), h.grid->CellRect(1, 2));
  QCOMPARE(QApplication::focusWidget(), h.Editor()->Edit());
  // Up again with Alt held still moves the row.
  Key(Qt::Key_Up, Qt::AltModifier);
  QCOMPARE(h.grid->Row(), 1);
  QCOMPARE(h.Editor()->GetText(), std::string("ab"));
}

void StringGridTest::vetoChangesNothing() {
  TTrainingHost h;
  QVERIFY(h.Show());
  Type("ab");
  h.rec.Take();
  h.grid->SetCol(0);
  QCOMPARE(h.rec.Take(), QStringList({"SelectCell 0,1", "Click"}));
  QCOMPARE(h.grid->Col(), 1);
  QCOMPARE(h.grid->Row(), 1);
  QCOMPARE(h.grid->EditorCol(), 1);
  QCOMPARE(h.Editor()->GetText(), std::string("ab"));
  QVERIFY(h.Editor()->Placed());
  QCOMPARE(QApplication::focusWidget(), h.Editor()->Edit());
}

void StringGridTest::pressOnAnotherCell() {
  TTrainingHost h;
  QVERIFY(h.Show());
  Type("ab");
  h.rec.Take();
  // A press while the text field has the focus: commit, the grid takes the
  // focus back (which loads the still-current cell), then the pressed cell
  // is asked for and, agreed, committed from and loaded.
  const QPoint p = h.grid->CellRect(1, 3).center();
  QTest::mousePress(h.grid->viewport(), Qt::LeftButton, {}, p);
  QCOMPARE(h.rec.Take(), QStringList({"CheckSetEdit 1,1 'ab'", "GetEditText 1,1", "GetDataType 1,1", "SelectCell 1,3",
                                      "CheckSetEdit 1,1 'ab'", "GetEditText 1,3", "GetDataType 1,3",
                                      "GridCellChanged 1,3 ''", "Click", "MouseDown"}));
  QTest::mouseRelease(h.grid->viewport(), Qt::LeftButton, {}, p);
  QCOMPARE(h.grid->Row(), 3);
  QCOMPARE(QApplication::focusWidget(), h.Editor()->Edit());
  // A press on a prompt cell is refused: the editor is back on the current cell.
  h.rec.Take();
  const QPoint q = h.grid->CellRect(0, 2).center();
  QTest::mousePress(h.grid->viewport(), Qt::LeftButton, {}, q);
  QTest::mouseRelease(h.grid->viewport(), Qt::LeftButton, {}, q);
  QCOMPARE(h.rec.Take(), QStringList({"CheckSetEdit 1,3 ''", "GetEditText 1,3", "GetDataType 1,3", "SelectCell 0,2",
                                      "Click", "MouseDown"}));
  QCOMPARE(h.grid->Col(), 1);
  QCOMPARE(h.grid->Row(), 3);
  QVERIFY(h.Editor()->Placed());
  QCOMPARE(h.grid->EditorRow(), 3);
}

void StringGridTest::setCellsReloadsOutsideAnEditOnly() {
  TTrainingHost h;
  QVERIFY(h.Show());
  Type("ab");
  h.rec.Take();
  // From the form's code, on the current cell: the editor loads again.
  h.grid->SetCells(1, 1, "zz");
  QCOMPARE(h.rec.Take(), QStringList({"GetEditText 1,1", "GetDataType 1,1", "GridCellChanged 1,1 'zz'"}));
  QCOMPARE(h.Editor()->GetText(), std::string("zz"));
  // On another cell: nothing reaches the editor.
  h.grid->SetCells(1, 2, "other");
  QCOMPARE(h.rec.Take(), QStringList());
  // From inside OnGridCellChanged: no reload, the editor keeps what was typed.
  h.rec.onChanged = [&](int32_t c, int32_t r, std::string&) { h.grid->SetCells(c, r, "X"); };
  Key(Qt::Key_Q);
  QCOMPARE(h.rec.Take(), QStringList({"GridCellChanged 1,1 'q'", "SetEditText 1,1 'q'"}));  // the load selected all
  QCOMPARE(h.Editor()->GetText(), std::string("q"));
  QCOMPARE(h.grid->GetCells(1, 1), std::string("q"));
  QCOMPARE(h.grid->EditUpdateCount(), 0);
}

void StringGridTest::longTextsAreCutTo255() {
  TTrainingHost h;
  QVERIFY(h.Show());
  const std::string long300(300, 'x');
  h.grid->SetCells(1, 2, long300);
  QCOMPARE(h.grid->GetCells(1, 2).size(), size_t(300));
  h.rec.Take();
  // Loading shows 255 characters and, the text having changed, stores them.
  Key(Qt::Key_Down);
  QCOMPARE(h.Editor()->GetText(), std::string(255, 'x'));
  QCOMPARE(h.grid->GetCells(1, 2), std::string(255, 'x'));
  QVERIFY(h.rec.log.contains(QString("SetEditText 1,2 '%1'").arg(QString(255, 'x'))));
  // A commit of 300 characters stores 255.
  h.grid->SetEditText(1, 3, std::string(300, 'y'));
  QCOMPARE(h.grid->GetCells(1, 3), std::string(255, 'y'));
  h.grid->GridCellChanged(1, 3, std::string(256, 'z'));
  QCOMPARE(h.grid->GetCells(1, 3), std::string(255, 'z'));
}

void StringGridTest::checkHandlerReplacesTheStoredText() {
  TTrainingHost h;
  QVERIFY(h.Show());
  Type("ab");
  h.rec.onCheck = [](int32_t, int32_t, std::string& v) { v = AnsiUpper(v); };
  h.rec.Take();
  // An unchanged commit checks but neither stores nor reports.
  h.grid->SetEditText(1, 2, "");
  QCOMPARE(h.rec.Take(), QStringList({"CheckSetEdit 1,2 ''"}));
  // A replacement is what the cell holds and what OnSetEditText gets; the
  // editor still shows what was typed.
  h.grid->CommitCellEditor();
  QCOMPARE(h.rec.Take(), QStringList({"CheckSetEdit 1,1 'ab'", "SetEditText 1,1 'AB'"}));
  QCOMPARE(h.grid->GetCells(1, 1), std::string("AB"));
  QCOMPARE(h.Editor()->GetText(), std::string("ab"));
}

void StringGridTest::keysNeverReachTheDialog() {
  TTrainingHost h;
  QSignalSpy rejected(&h.dlg, &QDialog::rejected);
  QVERIFY(h.Show());
  Type("ab");
  Key(Qt::Key_Return);
  Key(Qt::Key_Enter);
  Key(Qt::Key_Escape);
  Key(Qt::Key_PageDown);
  Key(Qt::Key_PageUp);
  QCOMPARE(h.okClicks, 0);
  QCOMPARE(rejected.count(), 0);
  QVERIFY(h.dlg.isVisible());
  QCOMPARE(h.grid->GetCells(1, 1), std::string("ab"));
  QCOMPARE(QApplication::focusWidget(), h.Editor()->Edit());
  // Tab leaves the grid (it takes no tabs) for the next control.
  Key(Qt::Key_Tab);
  QVERIFY(QApplication::focusWidget() == h.ok || QApplication::focusWidget() == h.other);
  QCOMPARE(h.okClicks, 0);
}

void StringGridTest::outsideClickCommits() {
  TTrainingHost h;
  QVERIFY(h.Show());
  Key(Qt::Key_Down);
  Type("q");
  h.rec.Take();
  QTest::mouseClick(h.other, Qt::LeftButton);
  QCOMPARE(QApplication::focusWidget(), h.other);
  QCOMPARE(h.rec.Take(), QStringList({"CheckSetEdit 1,2 'q'"}));
  QCOMPARE(h.grid->EditorCol(), -1);
  QVERIFY(!h.Editor()->Placed());
  // Back in the grid the editor loads the current cell again.
  h.grid->setFocus();
  QCOMPARE(h.rec.Take(), QStringList({"GetEditText 1,2", "GetDataType 1,2"}));
  QVERIFY(h.Editor()->Placed());
  QCOMPARE(QApplication::focusWidget(), h.Editor()->Edit());
  // Leaving again, then a press on another cell: the press loads the current
  // cell as the grid takes the focus, then commits it and loads the pressed one.
  QTest::mouseClick(h.other, Qt::LeftButton);
  h.rec.Take();
  const QPoint p = h.grid->CellRect(1, 3).center();
  QTest::mousePress(h.grid->viewport(), Qt::LeftButton, {}, p);
  QCOMPARE(h.rec.Take(), QStringList({"GetEditText 1,2", "GetDataType 1,2", "SelectCell 1,3", "CheckSetEdit 1,2 'q'",
                                      "GetEditText 1,3", "GetDataType 1,3", "GridCellChanged 1,3 ''", "Click",
                                      "MouseDown"}));
  QTest::mouseRelease(h.grid->viewport(), Qt::LeftButton, {}, p);
  QCOMPARE(QApplication::focusWidget(), h.Editor()->Edit());
}

void StringGridTest::pickListOpenAndChoose() {
  TTrainingHost h;
  QVERIFY(h.Show());
  TIntegerEdit* ed = h.Editor();
  QVERIFY(ed->Edit()->geometry().right() < ed->ButtonHitRect().left());  // kind 2 leaves room for the button
  QTest::mouseClick(ed, Qt::LeftButton, {}, ed->ButtonHitRect().center());
  QVERIFY(ed->DroppedDown());
  QVERIFY(ed->ListPopup()->isVisible());
  QCOMPARE(ed->ListPopup()->Items().Count(), 3);
  // With the list open Enter and Esc stay in the box, not with the dialog.
  QSignalSpy rejected(&h.dlg, &QDialog::rejected);
  Key(Qt::Key_Return);
  Key(Qt::Key_Escape);
  QCOMPARE(h.okClicks, 0);
  QCOMPARE(rejected.count(), 0);
  // Choosing "a" (the second item) with the mouse puts it into the cell.
  h.rec.Take();
  TListBoxPopup* pop = ed->ListPopup();
  if (!pop->isVisible()) {
    QTest::mouseClick(ed, Qt::LeftButton, {}, ed->ButtonHitRect().center());
    QVERIFY(pop->isVisible());
  }
  const TListGeometry geo = ListPopupGeometry(pop->width(), pop->height(), pop->ThumbPos());
  const QPoint item(geo.List.left() + 10, geo.List.top() + 2 + pop->ItemHeight() + pop->ItemHeight() / 2);
  QTest::mousePress(pop, Qt::LeftButton, {}, item);
  QTest::mouseRelease(pop, Qt::LeftButton, {}, item);
  QVERIFY(!ed->DroppedDown());
  QCOMPARE(ed->GetText(), std::string("a"));
  QCOMPARE(h.grid->GetCells(1, 1), std::string("a"));
  QVERIFY(h.rec.log.contains("GridCellChanged 1,1 'a'"));
}

void StringGridTest::refillAfterBlockChange() {
  // The dialog's refill of the grid for another block, replayed: answers are
  // kept per block by OnGridCellChanged, ignored while the header is written.
  TTrainingHost h;
  std::vector<std::string> blockA = {"", "", ""}, blockB = {"b-one", "b-two"};
  std::vector<std::string>* answers = &blockA;
  bool filling = false;
  QStringList row1;
  h.rec.onChanged = [&](int32_t c, int32_t r, std::string& v) {
    if (r == 1) row1 << QString("%1'%2'").arg(filling ? "filling " : "").arg(Q(v));
    if (!filling && c == 1 && r >= 1 && r <= static_cast<int32_t>(answers->size())) (*answers)[r - 1] = Trim(v);
  };
  QVERIFY(h.Show());
  Type("one");
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  Type("three");
  QCOMPARE(h.grid->Row(), 3);
  QCOMPARE(blockA, (std::vector<std::string>{"one", "", "three"}));
  row1.clear();

  answers = &blockB;  // the next block becomes current, the editor still has the focus
  TZephStringGrid& g = *h.grid;
  g.SetRowCount(2);
  g.setEnabled(false);
  filling = true;
  g.SetCells(0, 0, "Native");
  g.SetCells(1, 0, "Foreign");
  g.SetCells(0, 1, "");
  g.SetCells(1, 1, "");
  filling = false;
  g.setEnabled(true);
  g.SetRowCount(static_cast<int32_t>(blockB.size()) + 1);
  for (size_t i = 0; i < blockB.size(); ++i) {
    g.SetCells(0, static_cast<int32_t>(i) + 1, "q" + std::to_string(i));
    g.SetCells(1, static_cast<int32_t>(i) + 1, blockB[i]);
  }
  // Row 1 saw only its own texts; nothing of block A leaked into block B.
  QCOMPARE(row1, QStringList({"filling ''", "'b-one'"}));
  QCOMPARE(blockB, (std::vector<std::string>{"b-one", "b-two"}));
  QCOMPARE(blockA, (std::vector<std::string>{"one", "", "three"}));
  QVERIFY(h.rec.log.contains("CheckSetEdit 1,3 'three'"));
  QCOMPARE(g.Row(), 1);
  QCOMPARE(h.Editor()->GetText(), std::string("b-one"));
  QCOMPARE(g.GetCells(1, 1), std::string("b-one"));
}

void StringGridTest::editorBoxDoubleClickAndOpenEnter() {
  TTrainingHost h;
  int dbl = 0;
  h.grid->OnDblClick = [&](QObject*) { ++dbl; };
  QVERIFY(h.Show());
  auto send = [](QWidget* to, QEvent::Type type, QPoint p, quint64 t) {
    QMouseEvent e(type, p, to->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    e.setTimestamp(t);
    QApplication::sendEvent(to, &e);
  };
  // A press on the grid, then one on the editor's own window (its button
  // area) within the double-click time: a double click of the grid.
  const QPoint p = h.grid->CellRect(1, 2).center();
  send(h.grid->viewport(), QEvent::MouseButtonPress, p, 50000);
  send(h.grid->viewport(), QEvent::MouseButtonRelease, p, 50010);
  TIntegerEdit* ed = h.Editor();
  QCOMPARE(ed->geometry(), h.grid->CellRect(1, 2));
  send(ed, QEvent::MouseButtonPress, ed->ButtonHitRect().center(), 50100);
  send(ed, QEvent::MouseButtonRelease, ed->ButtonHitRect().center(), 50110);
  QCOMPARE(dbl, 1);
  QVERIFY(ed->DroppedDown());  // the press still did what a press on the button does
  // Open, Enter reaches the editor's key-press rules: it toggles the selection.
  ed->SetText("abc");
  ed->SelectAll();
  Key(Qt::Key_Return);
  QVERIFY(ed->DroppedDown());
  QVERIFY(!ed->Edit()->hasSelectedText());
  QCOMPARE(ed->Edit()->cursorPosition(), 3);
  Key(Qt::Key_Return);
  QCOMPARE(ed->Edit()->selectedText(), QString("abc"));
  QCOMPARE(h.okClicks, 0);
}

void StringGridTest::defaultDrawingTextOffset() {
  QWidget w;
  auto* g = new TStringGrid(&w);
  g->SetBorderStyle(bsNone);
  g->SetScrollBars(ssNone);
  g->resize(320, 120);
  g->SetCells(2, 2, "WWWW");
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  const QImage img = g->viewport()->grab().toImage();
  const QRect cell = g->CellRect(2, 2);
  auto darkIn = [&](const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (img.pixelColor(x, y).lightness() < 128) return true;
    return false;
  };
  // The text starts 2 pixels right of and below the cell's corner, and stays inside it.
  QVERIFY(!darkIn(QRect(cell.left(), cell.top(), 2, cell.height())));
  QVERIFY(!darkIn(QRect(cell.left(), cell.top(), cell.width(), 2)));
  QVERIFY(darkIn(QRect(cell.left() + 2, cell.top() + 2, cell.width() - 2, cell.height() - 2)));
  QVERIFY(!darkIn(QRect(cell.right() + 2, cell.top(), 20, cell.height())));
}

void StringGridTest::viewsOfRowsAndColumns() {
  TStringGrid g;
  g.SetColCount(3);
  g.SetRowCount(3);
  QCOMPARE(g.GetCells(2, 2), std::string());
  TZephStringGridStrings* row1 = g.Rows(1);
  TZephStringGridStrings* col2 = g.Cols(2);
  QCOMPARE(row1->GetCount(), 3);
  QCOMPARE(col2->GetCount(), 3);
  QCOMPARE(row1->ViewIndex(), 2);
  QCOMPARE(col2->ViewIndex(), -3);
  row1->Put(0, "a");
  QCOMPARE(g.GetCells(0, 1), std::string("a"));
  // Add takes the first empty position; an empty text leaves it the first empty.
  QCOMPARE(row1->Add(""), 1);
  QCOMPARE(row1->Add("b"), 1);
  QCOMPARE(row1->Add("c"), 2);
  QCOMPARE(row1->Add("d"), -1);
  QCOMPARE(g.GetCells(1, 1) + g.GetCells(2, 1), std::string("bc"));
  QCOMPARE(col2->Get(1), std::string("c"));
  int tag = 0;
  col2->PutObject(0, &tag);
  QCOMPARE(g.GetObjects(2, 0), static_cast<void*>(&tag));
  auto refused = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const EInvalidGridOperation& e) {
      return std::string(e.what()) == "Cannot insert or delete rows from grid";
    }
    return false;
  };
  QVERIFY(refused([&] { row1->Insert(0, "x"); }));
  QVERIFY(refused([&] { col2->Delete(0); }));
  QCOMPARE(g.GetCells(0, 1), std::string("a"));
  // Assign copies the positions both lists have.
  TStringSparseList src(TSPAQuantum::SPASmall);
  for (const char* s : {"x", "y", "z", "w"}) src.Add(s);
  g.Rows(2)->Assign(src);
  QCOMPARE(g.GetCells(0, 2) + g.GetCells(1, 2) + g.GetCells(2, 2), std::string("xyz"));
  // Clearing a column empties texts and objects of every row.
  col2->Clear();
  QCOMPARE(g.GetCells(2, 1) + g.GetCells(2, 2), std::string());
  QCOMPARE(g.GetObjects(2, 0), nullptr);
  g.Rows(1)->Clear();
  QCOMPARE(g.GetCells(0, 1) + g.GetCells(1, 1), std::string());
  // Negative indexes reach the sparse list's error.
  QVERIFY_THROWS_EXCEPTION(EListError, g.SetCells(0, -1, "x"));
  QVERIFY_THROWS_EXCEPTION(EListError, g.GetCells(-1, 1));
}

void StringGridTest::clearingTheCurrentRowRepaintsAndReloads() {
  QWidget w;
  auto* g = new TStringGrid(&w);
  g->SetBorderStyle(bsNone);
  g->SetScrollBars(ssNone);
  g->resize(4 * 65, 4 * 25);
  g->SetColCount(4);
  g->SetRowCount(4);
  g->SetOptions(g->Options() | goEditing | goAlwaysShowEditor);
  for (int c = 0; c < 4; ++c) g->SetCells(c, 2, "t" + std::to_string(c));
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  g->setFocus();
  g->SetRow(2);
  auto* ed = dynamic_cast<TInplaceEdit*>(g->CellEditor());
  QVERIFY(ed);
  QCOMPARE(ed->text(), QString("t1"));
  QTest::qWait(20);
  // Watch what is repainted.
  struct Spy : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  } spy;
  g->viewport()->installEventFilter(&spy);
  g->Rows(2)->Clear();
  QTRY_VERIFY(!spy.painted.isEmpty());
  // The whole row, from its first fixed cell on.
  QVERIFY(spy.painted.contains(g->CellRect(0, 2)));
  QVERIFY(spy.painted.contains(g->CellRect(2, 2)));
  QVERIFY(spy.painted.contains(g->CellRect(3, 2)));
  QCOMPARE(ed->text(), QString());
  QCOMPARE(g->GetCells(0, 2), std::string());
  g->viewport()->removeEventFilter(&spy);
}

void StringGridTest::updateBracketDefersRepaint() {
  QWidget w;
  auto* g = new TStringGrid(&w);
  g->resize(320, 120);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QTest::qWait(20);
  int paints = 0;
  struct Spy : QObject {
    int* n;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++*n;
      return false;
    }
  } spy;
  spy.n = &paints;
  g->viewport()->installEventFilter(&spy);
  g->Rows(1)->BeginUpdate();
  g->SetCells(1, 1, "a");
  g->Cols(2)->Put(2, "b");
  QTest::qWait(30);
  QCOMPARE(paints, 0);
  g->Rows(1)->EndUpdate();
  QTRY_VERIFY(paints > 0);
  g->viewport()->removeEventFilter(&spy);
}

void StringGridTest::rowMoveCarriesCells() {
  QWidget w;
  auto* g = new TStringGrid(&w);
  g->SetBorderStyle(bsNone);
  g->SetScrollBars(ssNone);
  g->resize(3 * 65, 5 * 25);
  g->SetColCount(3);
  g->SetOptions(g->Options() | goRowMoving);
  for (int r = 1; r < 5; ++r) g->SetCells(1, r, std::string(1, char('a' + r - 1)));
  std::vector<std::pair<int, int>> moved;
  g->OnRowMoved = [&](QObject*, int32_t f, int32_t t) { moved.emplace_back(f, t); };
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  const QPoint from = g->CellRect(0, 1).center(), to = g->CellRect(0, 3).center();
  QTest::mousePress(g->viewport(), Qt::LeftButton, {}, from);
  QMouseEvent mv(QEvent::MouseMove, to, g->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(g->viewport(), &mv);
  QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, to);
  QCOMPARE(moved, (std::vector<std::pair<int, int>>{{1, 3}}));
  std::string col;
  for (int r = 1; r < 5; ++r) col += g->GetCells(1, r);
  QCOMPARE(col, std::string("bcad"));
}

void StringGridTest::endOfCellEditing() {
  QWidget w;
  auto* g = new TZephStringsGrid(&w);
  g->resize(320, 160);
  g->SetOptions(g->Options() | goEditing);
  g->SetCells(1, 1, "same");
  std::vector<std::string> ended;
  g->OnEndCellEditing = [&](QObject*, int32_t c, int32_t r, int& cw, int& ch) {
    ended.push_back(std::to_string(c) + "," + std::to_string(r) + " " + std::to_string(cw) + "x" + std::to_string(ch));
  };
  int paints = 0;
  g->OnPaint = [&](QObject*) { ++paints; };
  g->SetExOptions(ocSmallCaption);
  g->SetCaption(cp1251::FromUtf8("Содержимое раздела"));
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QTRY_VERIFY(paints > 0);
  QVERIFY(!g->Band()->BandRect().isEmpty());
  QVERIFY(g->viewport()->geometry().top() > g->Band()->BandRect().bottom());
  g->setFocus();
  // Leaving a cell with the text it was loaded with: nothing.
  Key(Qt::Key_Return);
  QVERIFY(g->EditorMode());
  Key(Qt::Key_Return);
  QTest::qWait(10);
  QVERIFY(ended.empty());
  // Typing posts at every change, but only the close fires, once.
  Key(Qt::Key_Return);
  Type("xy");
  QCoreApplication::processEvents();
  QVERIFY(ended.empty());
  Key(Qt::Key_Return);
  QTRY_COMPARE(ended.size(), size_t(1));
  QCOMPARE(ended[0], std::string("1,1 64x24"));
  QCOMPARE(g->GetCells(1, 1), std::string("xy"));
}

void StringGridTest::scrolledOutRowKeepsKeysInTheGrid() {
  TTrainingHost h(20);
  TOutsideBar bar(h);
  QSignalSpy rejected(&h.dlg, &QDialog::rejected);
  QVERIFY(h.Show());
  Key(Qt::Key_Down);
  Type("ab");
  QCOMPARE(h.grid->GetCells(1, 2), std::string("ab"));
  // The row leaves the view: the editor hides and the grid holds the focus.
  bar.ScrollTo(12);
  QCOMPARE(h.grid->TopRow(), 12);
  QVERIFY(!h.Editor()->Placed());
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(h.grid));
  // Esc and Enter stay with the grid, as they do with the editor.
  Key(Qt::Key_Escape);
  Key(Qt::Key_Return);
  QCOMPARE(rejected.count(), 0);
  QCOMPARE(h.okClicks, 0);
  QVERIFY(h.dlg.isVisible());
  // Typed characters go on into the answer.
  Type("c");
  QCOMPARE(h.grid->GetCells(1, 2), std::string("abc"));
  QCOMPARE(h.grid->Row(), 2);
  QVERIFY(h.rec.log.contains("GridCellChanged 1,2 'abc'"));
}

void StringGridTest::scrolledBackEditorSelectsItsText() {
  TTrainingHost h(20);
  TOutsideBar bar(h);
  QVERIFY(h.Show());
  Key(Qt::Key_Down);
  Type("old");
  bar.ScrollTo(10);
  QVERIFY(!h.Editor()->Placed());
  bar.ScrollTo(1);
  QVERIFY(h.Editor()->Placed());
  QCOMPARE(h.Editor()->geometry(), h.grid->CellRect(1, 2));
  QCOMPARE(h.Editor()->Edit()->selectedText(), QString("old"));
  // Typing replaces the answer as after a load, never appends to it.
  Type("new");
  QCOMPARE(h.grid->GetCells(1, 2), std::string("new"));
}

void StringGridTest::scrolledOutFaultsThroughABlockChange() {
  // The same faults after the dialog's refill for the next block.
  TTrainingHost h(20);
  TOutsideBar bar(h);
  QSignalSpy rejected(&h.dlg, &QDialog::rejected);
  QVERIFY(h.Show());
  Type("a1");
  TZephStringGrid& g = *h.grid;
  g.SetRowCount(2);
  g.SetCells(0, 1, "");
  g.SetCells(1, 1, "");
  g.SetRowCount(25);
  for (int r = 1; r < 25; ++r) g.SetCells(0, r, "n" + std::to_string(r));
  g.SetTopRow(1);
  QCOMPARE(g.Row(), 1);
  QCOMPARE(h.Editor()->GetText(), std::string());
  Type("x");
  bar.ScrollTo(15);
  QVERIFY(!h.Editor()->Placed());
  Key(Qt::Key_Escape);
  QCOMPARE(rejected.count(), 0);
  Type("y");
  QCOMPARE(g.GetCells(1, 1), std::string("xy"));
  bar.ScrollTo(1);
  QCOMPARE(h.Editor()->Edit()->selectedText(), QString("xy"));
  Type("z");
  QCOMPARE(g.GetCells(1, 1), std::string("z"));
}

void StringGridTest::editorTakesTheGridsFont() {
  {
    // The grid's own (inherited) font.
    TTrainingHost h;
    QVERIFY(h.Show());
    TIntegerEdit* ed = h.Editor();
    QVERIFY(ed);
    QCOMPARE(QFontInfo(ed->Edit()->font()).pixelSize(), QFontInfo(h.grid->font()).pixelSize());
    QCOMPARE(ed->Edit()->font().family(), h.grid->font().family());
    // The dialog's font reaches the grid's cells and its editor alike.
    QFont big = h.dlg.font();
    big.setPixelSize(19);
    h.dlg.setFont(big);
    QCOMPARE(QFontInfo(h.grid->font()).pixelSize(), 19);
    QCOMPARE(QFontInfo(ed->Edit()->font()).pixelSize(), 19);
  }
  TTrainingHost h;
  QFont f("DejaVu Sans");
  f.setPixelSize(17);
  h.grid->setFont(f);
  QVERIFY(h.Show());
  TIntegerEdit* ed = h.Editor();
  QVERIFY(ed);
  QCOMPARE(QFontInfo(ed->Edit()->font()).pixelSize(), QFontInfo(h.grid->font()).pixelSize());
  QCOMPARE(ed->Edit()->font().family(), h.grid->font().family());
  // A later change of the grid's font reaches the editor and its pick list.
  f.setPixelSize(21);
  h.grid->setFont(f);
  QCOMPARE(QFontInfo(ed->Edit()->font()).pixelSize(), 21);
  QCOMPARE(QFontInfo(ed->ListPopup()->font()).pixelSize(), 21);
}

QTEST_MAIN(StringGridTest)
#include "stringgrid_qtest.moc"
