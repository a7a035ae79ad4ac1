// The word grid and results grid painters, drawn through a real string
// grid's draw-cell hook and read back from its pixels; the clock text.
#include <QImage>
#include <QPainter>
#include <QtTest>
#include <functional>
#include <optional>

#include "colors.h"
#include "gridcolumns.h"
#include "gridpainters.h"
#include "preferences.h"
#include "stringgrid.h"

namespace {

constexpr int kColWidth = 120;
constexpr int kRowHeight = 30;

// A bare 2-column grid (header row, two word rows) painted by `paint`.
struct GridHost {
  // The grid is constructed with the address of window, so window has to stay the first member. It
  // parents the grid and deletes it, and grid is only a borrowed pointer.
  QWidget window;
  TStringGrid* grid;
  // Each test sets this before showing the window. The hook skips it while it is empty, so
  // building a host draws nothing.
  std::function<void(int32_t, int32_t, const QRect&, TGridDrawState)> paint;
  // The offscreen window is active at once, so its current cell is focused;
  // only the focus test wants that outline.
  bool keepFocus = false;

  GridHost() : grid(new TStringGrid(&window)) {
    grid->SetBorderStyle(bsNone);
    grid->SetScrollBars(ssNone);
    grid->SetColCount(2);
    grid->SetRowCount(3);
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetDefaultColWidth(kColWidth);
    grid->SetDefaultRowHeight(kRowHeight);
    grid->SetDefaultDrawing(false);
    // The extra pixel per column and row makes room for grid lines: 2 * 121 = 242 wide and 3 * 31
    // = 93 high, so the cells under test fit with the scroll bars off.
    grid->resize(2 * (kColWidth + 1), 3 * (kRowHeight + 1));
    grid->SetCells(0, 0, "Native");
    grid->SetCells(1, 0, "Foreign");
    grid->SetCells(0, 1, "HHH");
    grid->SetCells(1, 1, "HHH");
    grid->SetCells(0, 2, "HHH");
    grid->SetCells(1, 2, "HHH");
    // The lambda captures this, so a host must not be copied or moved once built. Clearing
    // gdFocused here keeps the inverted outline out of the edge pixels that the other tests
    // compare.
    grid->OnDrawCell = [this](QObject*, int32_t c, int32_t r, const QRect& rect, TGridDrawState s) {
      if (paint) paint(c, r, rect, keepFocus ? s : TGridDrawState(s & ~gdFocused));
    };
  }

  // Grabbing renders the viewport at once and so runs the draw hook again. Each call therefore
  // sees the current values of whatever `paint` captured by reference. CellRect is in widget
  // coordinates, which match image pixels at a device pixel ratio of 1.
  QImage Cell(int32_t c, int32_t r) {
    const QImage img = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return img.copy(grid->CellRect(c, r));
  }
};

// The tolerance applies to each channel separately and alpha is ignored. With the default of 0 the
// colours must match exactly.
bool Near(QColor a, QColor b, int tol = 0) {
  return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
         std::abs(a.blue() - b.blue()) <= tol;
}

// Bounding box of the pixels inside the frame-free interior that `ink` accepts.
QRect InkBox(const QImage& img, const std::function<bool(QColor)>& ink) {
  // Starts as a null rectangle, which the first accepted pixel replaces. With no accepted pixel it
  // stays null, so isValid() is false and height() is 0.
  QRect box;
  // The margin of 2 leaves out the white edge lines as well as both rings of the sunken frame, so
  // what is found can only come from the cell's fill or its text.
  for (int y = 2; y < img.height() - 2; ++y)
    for (int x = 2; x < img.width() - 2; ++x)
      if (ink(img.pixelColor(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

// The sunken field: raised ring (highlight/shadow), lowered ring inside it.
void CheckSunkenField(const QImage& cell) {
  // A failing QCOMPARE returns from this helper alone. The test is marked as failed, but its
  // caller carries on with the next line.
  const int w = cell.width(), h = cell.height();
  const QColor hi = toQColor(clBtnHighlight), sh = toQColor(clBtnShadow);
  QCOMPARE(cell.pixelColor(0, 0), hi);
  // h - 2 is the last left-edge pixel that still has the highlight, because the corner at h - 1
  // belongs to the shadow line along the bottom. The check at (w - 2, 0) is the same for the top
  // edge.
  QCOMPARE(cell.pixelColor(0, h - 2), hi);
  QCOMPARE(cell.pixelColor(w - 2, 0), hi);
  QCOMPARE(cell.pixelColor(w - 1, 0), sh);  // the bottom-right colour wins the corners
  QCOMPARE(cell.pixelColor(0, h - 1), sh);
  QCOMPARE(cell.pixelColor(w - 1, h - 1), sh);
  QCOMPARE(cell.pixelColor(1, 1), sh);
  QCOMPARE(cell.pixelColor(w - 2, h - 2), hi);
  // The inner ring swaps the two colours, but its right and bottom lines win the corners too, so
  // its top right corner is highlight rather than shadow.
  QCOMPARE(cell.pixelColor(w - 2, 1), hi);
}

// The height is stored negated: Face(12) gives Height -12. Fields not set here keep the defaults
// of FontSpec.
FontSpec Face(int pixels) {
  FontSpec f;
  f.Name = "DejaVu Sans";
  f.Height = -pixels;
  return f;
}

}  // namespace

// The tests steer the painters partly by arguments and partly through the globals Preferances,
// KeyCol and TransCol, so those globals are put back to a known state around every test.
class GridPaintersTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls this before each test function and also before each data row. The faces are set
  // after the defaults, so the ink measurements rest on a fixed font and size.
  void init() {
    SetDefaultPreferances(Preferances);
    Preferances.InputFont = Face(12);
    Preferances.OutputFont = Face(12);
    KeyCol = 0;
    TransCol = 1;
  }
  // Runs after a failed test as well, so a changed font or swapped columns cannot leak into later
  // tests.
  void cleanup() {
    SetDefaultPreferances(Preferances);
    KeyCol = 0;
    TransCol = 1;
  }

  void bevelColors();
  void wordCellLook();
  void viewModesHideTheOtherColumn_data();
  void viewModesHideTheOtherColumn();
  void highlightedCellShowsItsWordInRed();
  void inputFontColumn();
  void focusRectangleOnlyWhenSelectedAndFocused();
  void resultCellsAlwaysShowText();
  void outsidePaintingNothingIsDrawn();
  void formatDuration_data();
  void formatDuration();
};

void GridPaintersTest::bevelColors() {
  TColor tl = 0, br = 0;
  GetBevelColors(1, tl, br);
  QCOMPARE(tl, clBtnShadow);
  QCOMPARE(br, clBtnHighlight);
  // On the first pass tl and br still hold the swapped pair from the call with 1, so a call that
  // left its outputs untouched would fail. Values other than 1 are expected to give the raised
  // pair.
  for (int other : {0, 2, 7}) {
    GetBevelColors(other, tl, br);
    QCOMPARE(tl, clBtnHighlight);
    QCOMPARE(br, clBtnShadow);
  }
}

void GridPaintersTest::wordCellLook() {
  GridHost h;
  h.paint = [&](int32_t c, int32_t r, const QRect& rect, TGridDrawState s) {
    // After the grid come the view mode, the column drawn in the input font, and the column and
    // row of the highlighted cell. The pair -1, -1 matches no cell.
    DrawWordGridCell(h.grid, 0, 0, -1, -1, c, r, rect, s);
  };
  h.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&h.window));

  const QColor white = toQColor(clWhite), green = toQColor(clGreen), silver = toQColor(clSilver);
  // Header: green with white text, white left and top edges.
  QImage head = h.Cell(1, 0);
  // The white lines run along the top and left only, so the bottom right pixel shows the plain
  // fill.
  QCOMPARE(head.pixelColor(head.width() - 1, head.height() - 1), green);
  QCOMPARE(head.pixelColor(0, head.height() - 1), white);
  QCOMPARE(head.pixelColor(head.width() - 1, 0), white);
  // Accepts white and nearly white pixels. Antialiased letter edges blend white into the green: a
  // half blend has a green value of about 191 and is rejected by the bound of 200.
  const QRect headInk = InkBox(head, [&](QColor c) { return !Near(c, green) && c.green() > 200 && c.red() > 60; });
  QVERIFY(headInk.isValid());

  // Word cell: silver, black text centred both ways.
  QImage cell = h.Cell(0, 1);
  QCOMPARE(cell.pixelColor(cell.width() - 1, cell.height() - 1), silver);
  QCOMPARE(cell.pixelColor(0, cell.height() - 1), white);
  QCOMPARE(cell.pixelColor(cell.width() - 1, 0), white);
  const QRect ink = InkBox(cell, [](QColor c) { return c.lightness() < 100; });
  QVERIFY(ink.isValid());
  // The ink box is compared with the cell's middle. "HHH" is symmetrical, so 2 pixels are enough
  // sideways. It has no descenders, so its ink need not sit at the middle of the full text line,
  // and the vertical bound is 4.
  QVERIFY2(std::abs(ink.center().x() - cell.width() / 2) <= 2, qPrintable(QString::number(ink.center().x())));
  QVERIFY2(std::abs(ink.center().y() - cell.height() / 2) <= 4, qPrintable(QString::number(ink.center().y())));
  // Nothing red in mode 0 without a highlighted cell.
  QVERIFY(!InkBox(cell, [](QColor c) { return c.red() > 150 && c.green() < 100; }).isValid());
}

// Mode 1 keeps TransCol and mode 2 keeps KeyCol, whichever grid column that is. In "inverted, mode
// 1" KeyCol is 1, so TransCol is 0 and column 0 is the one that shows its words.
void GridPaintersTest::viewModesHideTheOtherColumn_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("keyCol");
  QTest::addColumn<bool>("col0Shown");
  QTest::addColumn<bool>("col1Shown");
  QTest::newRow("all words") << 0 << 0 << true << true;
  QTest::newRow("mode 1 shows TransCol") << 1 << 0 << false << true;
  QTest::newRow("mode 2 shows KeyCol") << 2 << 0 << true << false;
  QTest::newRow("inverted, mode 1") << 1 << 1 << true << false;
  QTest::newRow("inverted, mode 2") << 2 << 1 << false << true;
}

void GridPaintersTest::viewModesHideTheOtherColumn() {
  QFETCH(int, mode);
  QFETCH(int, keyCol);
  QFETCH(bool, col0Shown);
  QFETCH(bool, col1Shown);
  KeyCol = keyCol;
  // With two columns, 1 - keyCol is always the other one, so the two globals never name the same
  // column.
  TransCol = 1 - keyCol;
  GridHost h;
  h.paint = [&](int32_t c, int32_t r, const QRect& rect, TGridDrawState s) {
    DrawWordGridCell(h.grid, mode, 0, -1, -1, c, r, rect, s);
  };
  h.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&h.window));

  const bool shown[2] = {col0Shown, col1Shown};
  for (int32_t c = 0; c < 2; ++c) {
    // The header keeps both language names.
    const QImage head = h.Cell(c, 0);
    // The header's green fill has no red in it, so a red value above 100 can only come from the
    // white letters.
    QVERIFY(InkBox(head, [](QColor x) { return x.red() > 100; }).isValid());
    for (int32_t r = 1; r < 3; ++r) {
      const QImage cell = h.Cell(c, r);
      // Letters are the only dark pixels looked for; InkBox's margin keeps the frame's shadow
      // lines out of the result.
      const bool hasText = InkBox(cell, [](QColor x) { return x.lightness() < 100; }).isValid();
      QCOMPARE(hasText, shown[c]);
      if (!shown[c]) {
        CheckSunkenField(cell);
        QCOMPARE(cell.pixelColor(cell.width() / 2, cell.height() / 2), toQColor(clSilver));
      }
    }
  }
}

void GridPaintersTest::highlightedCellShowsItsWordInRed() {
  GridHost h;
  h.paint = [&](int32_t c, int32_t r, const QRect& rect, TGridDrawState s) {
    // With KeyCol at 0, mode 2 hides column 1. The highlighted cell is in that hidden column, so
    // its word can appear only because of the highlight.
    DrawWordGridCell(h.grid, 2, 0, 1, 2, c, r, rect, s);  // TransCol hidden, (1, 2) pressed
  };
  h.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&h.window));
  // Silver and white fail on their high green value and black fails on its low red value, so this
  // picks out red text only.
  auto red = [](QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
  const QImage pressed = h.Cell(1, 2);
  QVERIFY(InkBox(pressed, red).isValid());
  QCOMPARE(pressed.pixelColor(0, pressed.height() - 1), toQColor(clWhite));  // no sunken frame
  QCOMPARE(pressed.pixelColor(1, 1), toQColor(clSilver));
  CheckSunkenField(h.Cell(1, 1));  // the rest of the column stays hidden
  // This cell shares the highlighted row but not the column, so it proves that both coordinates
  // have to match.
  QVERIFY(!InkBox(h.Cell(0, 2), red).isValid());
}

void GridPaintersTest::inputFontColumn() {
  Preferances.InputFont = Face(24);
  Preferances.OutputFont = Face(10);
  GridHost h;
  // Captured by reference below, so assigning a new value changes what the next repaint draws
  // without replacing the hook.
  int32_t inputCol = 1;
  h.paint = [&](int32_t c, int32_t r, const QRect& rect, TGridDrawState s) {
    DrawWordGridCell(h.grid, 0, inputCol, -1, -1, c, r, rect, s);
  };
  h.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&h.window));
  auto dark = [](QColor c) { return c.lightness() < 100; };
  const int small = InkBox(h.Cell(0, 1), dark).height();
  const int big = InkBox(h.Cell(1, 1), dark).height();
  // Capitals in this face are about 0.73 of the pixel size: roughly 17 pixels at size 24 and 7 at
  // size 10. The gap of about 10 clears the margin of 6, while equal fonts would give 0.
  QVERIFY2(big > small + 6, qPrintable(QString("%1 vs %2").arg(big).arg(small)));
  inputCol = 0;
  h.grid->viewport()->update();
  QVERIFY(InkBox(h.Cell(0, 1), dark).height() > InkBox(h.Cell(1, 1), dark).height() + 6);
}

void GridPaintersTest::focusRectangleOnlyWhenSelectedAndFocused() {
  GridHost h;
  // Without this the host strips gdFocused from the state and the outline could never appear.
  h.keepFocus = true;
  // While this is empty the painter gets the grid's own state. Once set, it replaces the state of
  // every cell.
  std::optional<TGridDrawState> forced;
  h.paint = [&](int32_t c, int32_t r, const QRect& rect, TGridDrawState s) {
    // Mode 2 with KeyCol at 0 shows column 0 and hides column 1, so one host covers the outline on
    // both kinds of cell.
    DrawWordGridCell(h.grid, 2, 0, -1, -1, c, r, rect, forced.value_or(s));
  };
  h.window.show();
  h.window.activateWindow();
  // A widget reports keyboard focus only while its window is active, so this wait has to come
  // before the focus is set and checked.
  QVERIFY(QTest::qWaitForWindowActive(&h.window));
  h.grid->setFocus();
  h.grid->SetCol(0);
  h.grid->SetRow(1);
  QVERIFY(QTest::qWaitFor([&] { return h.grid->hasFocus(); }));

  // The focused current cell: every other outline pixel inverted (white edge -> black).
  QImage focused = h.Cell(0, 1);
  QCOMPARE(focused.pixelColor(0, 0), toQColor(clBlack));
  QCOMPARE(focused.pixelColor(1, 0), toQColor(clWhite));
  QCOMPARE(focused.pixelColor(2, 0), toQColor(clBlack));
  const int w = focused.width();
  const QColor invertedSilver(0x3F, 0x3F, 0x3F);
  // The outline inverts pixels whose x + y is even. For a width of 120, x is 119 and y is 1; for
  // 121, x is 120 and y is 2, since y = 0 lies on the white top line. Silver is 0xC0 per channel,
  // and 0xFF - 0xC0 = 0x3F.
  QCOMPARE(focused.pixelColor(w - 1, (w - 1) % 2 == 0 ? 2 : 1), invertedSilver);
  QCOMPARE(h.Cell(0, 2).pixelColor(0, 0), toQColor(clWhite));

  // A hidden cell keeps its frame under the outline: the raised highlight turns black.
  h.grid->SetCol(1);
  QImage hidden = h.Cell(1, 1);
  QCOMPARE(hidden.pixelColor(0, 0), toQColor(clBlack));
  QCOMPARE(hidden.pixelColor(1, 1), toQColor(clBtnShadow));

  // Selected without focus, or focused without selection: no outline.
  for (TGridDrawState s : {TGridDrawState(gdSelected), TGridDrawState(gdFocused),
                           TGridDrawState(gdSelected | gdFocused | gdFixed)}) {
    // The forced state reaches cell (0, 1) although the current cell is now in column 1. The third
    // state adds gdFixed to a selected and focused cell, which must suppress the outline too.
    forced = s;
    h.grid->viewport()->update();
    QCOMPARE(h.Cell(0, 1).pixelColor(0, 0), toQColor(clWhite));
  }
}

void GridPaintersTest::resultCellsAlwaysShowText() {
  KeyCol = 1;
  TransCol = 0;
  Preferances.InputFont = Face(24);
  Preferances.OutputFont = Face(10);
  GridHost h;
  h.paint = [&](int32_t c, int32_t r, const QRect& rect, TGridDrawState s) {
    // This painter takes no view mode and no highlighted cell, only the column for the input font.
    DrawResultGridCell(h.grid, 0, c, r, rect, s);
  };
  h.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&h.window));
  auto dark = [](QColor c) { return c.lightness() < 100; };
  auto red = [](QColor c) { return c.red() > 150 && c.green() < 100; };
  for (int32_t c = 0; c < 2; ++c) {
    const QImage head = h.Cell(c, 0);
    QCOMPARE(head.pixelColor(head.width() - 1, head.height() - 1), toQColor(clGreen));
    for (int32_t r = 1; r < 3; ++r) {
      const QImage cell = h.Cell(c, r);
      QVERIFY(InkBox(cell, dark).isValid());
      QVERIFY(!InkBox(cell, red).isValid());
      QCOMPARE(cell.pixelColor(0, cell.height() - 1), toQColor(clWhite));
      // In a sunken cell this pixel would be shadow, so silver shows that no frame was drawn.
      QCOMPARE(cell.pixelColor(1, 1), toQColor(clSilver));
    }
  }
  // Column 0 is taller because 0 was passed as the input column. KeyCol is 1 here, so the font
  // does not follow KeyCol.
  QVERIFY(InkBox(h.Cell(0, 1), dark).height() > InkBox(h.Cell(1, 1), dark).height() + 6);
}

void GridPaintersTest::outsidePaintingNothingIsDrawn() {
  TStringGrid g;
  QVERIFY(g.Canvas() == nullptr);
  // Outside a paint event the grid has no canvas, and the painters must return without drawing.
  // There is nothing to compare afterwards; getting through the three calls, the last with a null
  // grid, is the test.
  DrawWordGridCell(&g, 0, 0, -1, -1, 0, 0, QRect(0, 0, 10, 10), 0);
  DrawResultGridCell(&g, 0, 0, 0, QRect(0, 0, 10, 10), 0);
  DrawWordGridCell(nullptr, 0, 0, -1, -1, 0, 0, QRect(0, 0, 10, 10), 0);
}

void GridPaintersTest::formatDuration_data() {
  QTest::addColumn<qint64>("ms");
  QTest::addColumn<QString>("sep");
  QTest::addColumn<bool>("noSeconds");
  QTest::addColumn<QString>("expected");
  // 3725 seconds, or 3,725,000 ms.
  const qint64 span = (3600 + 2 * 60 + 5) * 1000;
  QTest::newRow("1h 2m 5s") << span << ":" << false << "01:02:05";
  QTest::newRow("without seconds") << span << ":" << true << "01:02";
  QTest::newRow("part second dropped") << span + 999 << ":" << false << "01:02:05";
  // Hours are not wrapped into days, and they take more than two digits when needed.
  QTest::newRow("25 hours") << qint64(25) * 3600 * 1000 << ":" << false << "25:00:00";
  QTest::newRow("zero") << qint64(0) << ":" << false << "00:00:00";
  QTest::newRow("under a second") << qint64(999) << ":" << false << "00:00:00";
  QTest::newRow("59:59") << qint64(59 * 60 + 59) * 1000 << ":" << false << "00:59:59";
  QTest::newRow("other separator") << qint64(61000) << " - " << false << "00 - 01 - 01";
  // 2147483 whole seconds are 596 hours with 1883 seconds left over, which is 31 minutes and 23
  // seconds. The remaining 647 ms are dropped.
  QTest::newRow("32-bit largest") << qint64(2147483647) << ":" << false << "596:31:23";
  // Beyond 32 bits: training limits of 50,000 and 100,000 minutes.
  QTest::newRow("50,000 minutes") << qint64(50000) * 60000 << ":" << false << "833:20:00";
  QTest::newRow("100,000 minutes") << qint64(100000) * 60000 << ":" << true << "1666:40";
  // A count cut to 32 bits would be 0 here and give 00:00:00.
  QTest::newRow("just past 2^32") << qint64(4294967296) << ":" << false << "1193:02:47";
  QTest::newRow("64-bit largest") << qint64(9223372036854775807) << ":" << false << "2562047788015:12:55";
}

void GridPaintersTest::formatDuration() {
  QFETCH(qint64, ms);
  QFETCH(QString, sep);
  QFETCH(bool, noSeconds);
  QFETCH(QString, expected);
  QCOMPARE(QString::fromStdString(FormatDuration(ms, sep.toStdString(), noSeconds)), expected);
}

// The Q_OBJECT class is defined in a .cpp, so its generated moc code has to be included at the
// end, after the class.
QTEST_MAIN(GridPaintersTest)
#include "gridpainters_qtest.moc"
