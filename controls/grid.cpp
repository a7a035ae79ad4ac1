/*
 * Shows a scrolling table with fixed leading rows and columns, and handles its selection, line
 * sizing and moving, and in-place editing. Layout is measured afresh when needed: an Axis per
 * direction is built from the sizes, counts, options and topLeft_, and hit tests, cell rectangles,
 * scroll ranges and painting read from it. Keys, clicks and drags change current_ and anchor_
 * through MoveCurrent or MoveAnchor, which ask SelectCell, scroll and repaint. One editor widget
 * is reused; editorCol_ and editorRow_ name the cell it holds, and its text is committed before
 * another cell is loaded. The draw grid at the end passes the hooks on to optional handlers.
 */
#include "grid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

#include "colors.h"
#include "cp1251.h"

namespace {

constexpr int32_t kMaxExtentCount = 134217725;  // the largest count of rows or columns
constexpr char kIndexOutOfRange[] = "Grid index out of range";
constexpr char kTooManyDeleted[] = "Too many rows or columns deleted";
constexpr char kGridTooLarge[] = "Grid too large for operation";
constexpr char kFixedColTooBig[] = "Fixed column count must be less than column count";
constexpr char kFixedRowTooBig[] = "Fixed row count must be less than row count";
constexpr int kWheelStep = 120;  // angle delta of one notch
constexpr int kSizingZone = 3;   // pixels either side of a line end that start sizing

// Keeps a cell index following a move of line `from` to line `to`.
void MoveAdjust(int32_t& pos, int32_t from, int32_t to) {
  if (pos == from)
    pos = to;
  else if (from < pos && pos <= to)
    --pos;
  else if (to <= pos && pos < from)
    ++pos;
}

// `to` is the index the line has after the move, the same meaning as in MoveAdjust. Sizes 10, 20,
// 30, 40 with a move from 0 to 2 become 20, 30, 10, 40. An index out of range leaves the sizes
// untouched.
void MoveExtent(std::vector<int>& v, int32_t from, int32_t to) {
  if (from < 0 || to < 0 || from >= static_cast<int32_t>(v.size()) || to >= static_cast<int32_t>(v.size())) return;
  int size = v[from];
  v.erase(v.begin() + from);
  v.insert(v.begin() + to, size);
}

// Asks the window for its focus widget, so the answer is the same while the window is inactive.
bool IsFocusChild(const QWidget* w) { return w && w->window()->focusWidget() == w; }

// Any button other than right and middle, extra buttons included, is reported as the left one.
TMouseButton ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// One axis of the layout as it stands: where the fixed lines end, which
// scrolled lines show and how far.
struct TZephCustomGrid::Axis {
  // Points at the grid's own colWidths_ or rowHeights_. The boundaries below are a snapshot, so
  // build a new Axis after any change of sizes, options or scroll position.
  const std::vector<int>* sizes = nullptr;
  int fixedLine = 0;        // width of the grid line behind a fixed line
  int line = 0;             // behind a scrolled line
  int32_t fixedCount = 0;
  int32_t first = 0;        // first scrolled line shown
  int32_t count = 0;
  int extent = 0;           // client size along the axis
  int fixedBoundary = 0;    // where the scrolled part begins
  int gridBoundary = 0;     // end of the last line shown (at most extent)
  int32_t lastFull = 0;     // last whole line shown; at least `first`
  int fullVisBoundary = 0;  // end of lastFull, its grid line included
  int32_t lastVisible = -1; // last line shown even in part

  int Size(int32_t i) const { return (*sizes)[i]; }
  // The fixed and the scrolled part can have grid lines of different width, since each has its own
  // option.
  int LineAfter(int32_t i) const { return i < fixedCount ? fixedLine : line; }
};

void TZephCustomGrid::MeasureAxis(Axis& a) {
  int pos = 0;
  for (int32_t i = 0; i < a.fixedCount; ++i) pos += a.Size(i) + a.fixedLine;
  a.fixedBoundary = pos;
  // Starts at `first` even if that line does not fit whole, so the visible counts come to at least
  // 1.
  a.lastFull = a.first;
  a.fullVisBoundary = pos;
  // One below `first` makes a loop over first..lastVisible empty when the fixed part already fills
  // the client area.
  a.lastVisible = a.first - 1;
  bool full = true;
  for (int32_t i = a.first; i < a.count && pos < a.extent; ++i) {
    const int end = pos + a.Size(i) + a.line;
    a.lastVisible = i;
    // The grid line behind a cell may fall outside the extent and the cell still counts as whole.
    if (full && end - a.line <= a.extent) {
      a.lastFull = i;
      a.fullVisBoundary = end;
    } else {
      full = false;
    }
    pos = end;
  }
  a.gridBoundary = std::min(pos, a.extent);
}

// The lines behind columns are the vertical ones. An option that is off gives width 0, so the
// cells close up instead of leaving a gap.
TZephCustomGrid::Axis TZephCustomGrid::HorzAxis() const {
  Axis a;
  a.sizes = &colWidths_;
  a.fixedLine = (options_ & goFixedVertLine) ? gridLineWidth_ : 0;
  a.line = (options_ & goVertLine) ? gridLineWidth_ : 0;
  a.fixedCount = fixedCols_;
  a.first = topLeft_.X;
  a.count = colCount_;
  a.extent = ClientSize().width();
  MeasureAxis(a);
  return a;
}

TZephCustomGrid::Axis TZephCustomGrid::VertAxis() const {
  Axis a;
  a.sizes = &rowHeights_;
  a.fixedLine = (options_ & goFixedHorzLine) ? gridLineWidth_ : 0;
  a.line = (options_ & goHorzLine) ? gridLineWidth_ : 0;
  a.fixedCount = fixedRows_;
  a.first = topLeft_.Y;
  a.count = rowCount_;
  a.extent = ClientSize().height();
  MeasureAxis(a);
  return a;
}

// Gives the pixels from start up to, not including, end for the lines first..last that show. A
// range may cross from the fixed to the scrolled part; lines scrolled away between them add
// nothing. With one fixed line of 20, scrolled lines of 50, grid lines of 1 and a.first = 3, the
// range 0..4 covers 0..123 before the cut at the extent.
bool TZephCustomGrid::AxisSpan(const Axis& a, int32_t first, int32_t last, bool withLines, int& start, int& end) {
  // These start values let either part below be missing: min and max take over whichever part
  // exists, and with neither, start stays above end and the result is false.
  start = INT_MAX;
  end = INT_MIN;
  first = std::max(first, 0);
  last = std::min(last, a.count - 1);
  if (first > last) return false;
  // The fixed part.
  if (first < a.fixedCount) {
    int pos = 0;
    for (int32_t i = 0; i < first; ++i) pos += a.Size(i) + a.fixedLine;
    int e = pos;
    const int32_t l = std::min(last, a.fixedCount - 1);
    for (int32_t i = first; i <= l; ++i) e += a.Size(i) + a.fixedLine;
    // Drops just the grid line behind the last cell; those between the cells of the range stay in.
    if (!withLines) e -= a.fixedLine;
    start = pos;
    end = e;
  }
  // The scrolled part that shows.
  const int32_t f = std::max(first, a.first);
  const int32_t l = std::min(last, a.lastVisible);
  if (f <= l) {
    int pos = a.fixedBoundary;
    for (int32_t i = a.first; i < f; ++i) pos += a.Size(i) + a.line;
    int e = pos;
    for (int32_t i = f; i <= l; ++i) e += a.Size(i) + a.line;
    if (!withLines) e -= a.line;
    start = std::min(start, pos);
    end = std::max(end, e);
  }
  // Cuts at the far edge only. A fixed part lying wholly beyond the extent ends up with start >=
  // end and counts as not shown.
  end = std::min(end, a.extent);
  return start < end;
}

// A grid line belongs to the cell before it. Returns -1 before the start and past the last line.
int32_t TZephCustomGrid::AxisCellAt(const Axis& a, int pos) {
  if (pos < 0) return -1;
  int p = 0;
  if (pos < a.fixedBoundary) {
    for (int32_t i = 0; i < a.fixedCount; ++i) {
      p += a.Size(i) + a.fixedLine;
      if (pos < p) return i;
    }
    return -1;
  }
  p = a.fixedBoundary;
  // The search does not stop at the extent: a mouse dragged past the edge gets the line that would
  // lie there. mouseMoveEvent and UpdateMovePos therefore limit the answer by lastFull.
  for (int32_t i = a.first; i < a.count; ++i) {
    p += a.Size(i) + a.line;
    if (pos < p) return i;
  }
  return -1;
}

// Finds the lowest first line that still shows `last` whole, adding sizes backwards from it. With
// 79 pixels available, cells of 25, grid lines of 1 and last = 9, the totals are 25, 51 and 77;
// the next, 103, is too much, so the answer is 7.
int32_t TZephCustomGrid::AxisMaxFirst(const Axis& a, int32_t last) {
  if (last < a.fixedCount) return a.fixedCount;
  const int available = a.extent - a.fixedBoundary;
  // A line larger than the space available becomes the first line itself.
  int32_t result = last;
  int total = 0;
  for (int32_t i = last; i >= a.fixedCount; --i) {
    total += a.Size(i);
    if (total > available) break;
    result = i;
    total += a.line;
  }
  return std::max(result, a.fixedCount);
}

QSize TZephCustomGrid::ClientSize() const {
  if (isVisible()) return viewport()->size();
  // Hidden, the viewport is laid out only when the grid is shown.
  QRect r = contentsRect().marginsRemoved(viewportMargins());
  // An as-needed bar is not known before the layout, so only bars that are always on are taken
  // off.
  if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) r.setWidth(r.width() - verticalScrollBar()->sizeHint().width());
  if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
    r.setHeight(r.height() - horizontalScrollBar()->sizeHint().height());
  // A widget smaller than its frame would give a negative size.
  return r.size().expandedTo(QSize(0, 0));
}

int32_t TZephCustomGrid::MaxTopRow() const { return AxisMaxFirst(VertAxis(), rowCount_ - 1); }
int32_t TZephCustomGrid::MaxLeftCol() const { return AxisMaxFirst(HorzAxis(), colCount_ - 1); }

// Gives a null rectangle if the columns or the rows are all out of range or scrolled away.
// InvalidateBlock then skips the repaint, and an editor placed with it hides.
QRect TZephCustomGrid::BlockRect(const TGridRect& r, bool withLines) const {
  int x0, x1, y0, y1;
  if (!AxisSpan(HorzAxis(), r.Left, r.Right, withLines, x0, x1)) return QRect();
  if (!AxisSpan(VertAxis(), r.Top, r.Bottom, withLines, y0, y1)) return QRect();
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

// ---------------------------------------------------------------------------

TZephCustomGrid::TZephCustomGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  colWidths_.assign(colCount_, defaultColWidth_);
  rowHeights_.assign(rowCount_, defaultRowHeight_);
  current_ = {fixedCols_, fixedRows_};
  anchor_ = current_;
  topLeft_ = current_;
  setFocusPolicy(Qt::StrongFocus);
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  // Qt clears nothing here before a paint; PaintGrid fills the whole viewport itself, which avoids
  // flicker and must stay its first step.
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves must arrive with no button down too, so that the cursor can change over a line that can
  // be sized.
  viewport()->setMouseTracking(true);
  // By default the cells scroll when the slider is released; SetOptions turns tracking on with
  // goThumbTracking.
  horizontalScrollBar()->setTracking(false);
  verticalScrollBar()->setTracking(false);
  resize(colCount_ * defaultColWidth_, rowCount_ * defaultRowHeight_);
  UpdateScrollBars();
}

TZephCustomGrid::~TZephCustomGrid() {
  // The editor goes first, while the grid can still answer it.
  if (cellEditor_) {
    QWidget* w = cellEditor_->EditorWindow();
    // Deleting a widget that has the focus raises a focus-out event. With the filters gone it
    // cannot come back through eventFilter and start a commit in a grid being destroyed.
    w->removeEventFilter(this);
    cellEditor_->TextField()->removeEventFilter(this);
    cellEditor_->AttachGrid(nullptr);
    // Cleared before the delete, so code that runs during it finds no editor.
    cellEditor_ = nullptr;
    delete w;
  }
}

// ---- counts and sizes

void TZephCustomGrid::CheckExtents(int32_t oldCount, int32_t newCount) {
  if (oldCount < 0) throw EInvalidGridOperation(kIndexOutOfRange);
  if (newCount < 0) throw EInvalidGridOperation(kTooManyDeleted);
  if (newCount > kMaxExtentCount) throw EInvalidGridOperation(kGridTooLarge);
}

// Resizes both directions in one go and brings the current cell, the anchor and the scroll
// position back inside. New lines get the default size. The commit of an editor whose cell is gone
// still passes the old cell index to SetEditText, which can lie beyond the new counts.
void TZephCustomGrid::ChangeSize(int32_t newColCount, int32_t newRowCount) {
  // Every check before anything changes.
  CheckExtents(colCount_, newColCount);
  CheckExtents(rowCount_, newRowCount);
  const int32_t oldCols = colCount_, oldRows = rowCount_;
  const TGridCoord oldTopLeft = topLeft_;
  colWidths_.resize(newColCount, defaultColWidth_);
  rowHeights_.resize(newRowCount, defaultRowHeight_);
  colCount_ = newColCount;
  rowCount_ = newRowCount;
  if (fixedCols_ >= colCount_) fixedCols_ = colCount_ - 1;
  if (fixedRows_ >= rowCount_) fixedRows_ = rowCount_ - 1;
  // Cells that fell outside come back inside, without asking anyone.
  auto fix = [&](TGridCoord& c, bool scrolled) {
    // topLeft_ may not enter the fixed part, while the current cell and the anchor may go down to
    // 0.
    c.X = std::clamp(c.X, scrolled ? fixedCols_ : 0, colCount_ - 1);
    c.Y = std::clamp(c.Y, scrolled ? fixedRows_ : 0, rowCount_ - 1);
  };
  fix(current_, false);
  fix(anchor_, false);
  fix(topLeft_, true);
  // The hook runs when counts, sizes and cells already agree, but before the scroll bars follow.
  SizeChanged(oldCols, oldRows);
  // An editor holding a cell that is gone commits and lets it go.
  if (cellEditor_ && (editorCol_ >= colCount_ || editorRow_ >= rowCount_)) CloseCellEditor();
  UpdateScrollBars();
  InvalidateGrid();
  if (!(topLeft_ == oldTopLeft)) {
    TopLeftChanged();  // places the editor and tells the owner
    return;
  }
  // Cells may have changed size or place on the screen, so an editor that shows is moved. A hidden
  // or detached one is left alone.
  if (cellEditor_ && editorCol_ != -1 && cellEditor_->Placed()) cellEditor_->UpdateInPlace(CellRect(Col(), Row()));
}

void TZephCustomGrid::SetColCount(int32_t value) {
  if (value == colCount_) return;
  // One column is the least, because the cells are clamped to colCount_ - 1 and the fixed count
  // has to stay below the count.
  if (value < 1) value = 1;
  // Gives up fixed columns first so that one that scrolls remains: with 3 fixed, a count of 2
  // leaves 1 fixed. SetFixedCols goes through Initialize, so the current cell, anchor and scroll
  // position are reset as well.
  if (value <= fixedCols_) SetFixedCols(value - 1);
  ChangeSize(value, rowCount_);
}

void TZephCustomGrid::SetRowCount(int32_t value) {
  if (value == rowCount_) return;
  if (value < 1) value = 1;
  if (value <= fixedRows_) SetFixedRows(value - 1);
  ChangeSize(colCount_, value);
}

void TZephCustomGrid::SetFixedCols(int32_t value) {
  if (value == fixedCols_) return;
  // At least one column must remain that scrolls; both checks come before any change.
  if (value < 0) throw EInvalidGridOperation(kIndexOutOfRange);
  if (value >= colCount_) throw EInvalidGridOperation(kFixedColTooBig);
  fixedCols_ = value;
  Initialize();
}

void TZephCustomGrid::SetFixedRows(int32_t value) {
  if (value == fixedRows_) return;
  if (value < 0) throw EInvalidGridOperation(kIndexOutOfRange);
  if (value >= rowCount_) throw EInvalidGridOperation(kFixedRowTooBig);
  fixedRows_ = value;
  Initialize();
}

void TZephCustomGrid::Initialize() {
  current_ = {fixedCols_, fixedRows_};
  topLeft_ = current_;
  anchor_ = current_;
  // A selected row is held as current_.X at the first column that scrolls and anchor_.X at the
  // last column, so Selection() spans the row with no special case.
  if (options_ & goRowSelect) anchor_.X = colCount_ - 1;
  UpdateScrollBars();
  InvalidateGrid();
}

// Overwrites widths set one by one as well, not just those still at the old default.
void TZephCustomGrid::SetDefaultColWidth(int value) {
  defaultColWidth_ = value;
  std::fill(colWidths_.begin(), colWidths_.end(), value);
  ColWidthsChanged();
  InvalidateGrid();
}

void TZephCustomGrid::SetDefaultRowHeight(int value) {
  defaultRowHeight_ = value;
  std::fill(rowHeights_.begin(), rowHeights_.end(), value);
  RowHeightsChanged();
  InvalidateGrid();
}

// Reading outside the range gives the default width, while SetColWidths throws for the same index.
int TZephCustomGrid::ColWidths(int32_t index) const {
  if (index < 0 || index >= colCount_) return defaultColWidth_;
  return colWidths_[index];
}

int TZephCustomGrid::RowHeights(int32_t index) const {
  if (index < 0 || index >= rowCount_) return defaultRowHeight_;
  return rowHeights_[index];
}

void TZephCustomGrid::SetColWidths(int32_t index, int value) {
  if (index < 0 || index >= colCount_) throw EInvalidGridOperation(kIndexOutOfRange);
  if (colWidths_[index] == value) return;
  colWidths_[index] = value;
  InvalidateGrid();
  ColWidthsChanged();
}

void TZephCustomGrid::SetRowHeights(int32_t index, int value) {
  if (index < 0 || index >= rowCount_) throw EInvalidGridOperation(kIndexOutOfRange);
  if (rowHeights_[index] == value) return;
  rowHeights_[index] = value;
  InvalidateGrid();
  RowHeightsChanged();
}

void TZephCustomGrid::ColWidthsChanged() {
  UpdateScrollBars();
  // If the editor still holds the current cell, this only moves it to the new rectangle; nothing
  // is committed or reloaded.
  UpdateCellEditor();
}

void TZephCustomGrid::RowHeightsChanged() {
  UpdateScrollBars();
  UpdateCellEditor();
}

void TZephCustomGrid::SetGridLineWidth(int value) {
  if (value == gridLineWidth_) return;
  gridLineWidth_ = std::max(value, 0);
  UpdateScrollBars();
  InvalidateGrid();
  if (cellEditor_ && editorCol_ != -1 && cellEditor_->Placed()) cellEditor_->UpdateInPlace(CellRect(Col(), Row()));
}

void TZephCustomGrid::SizeChanged(int32_t, int32_t) {}

// ---- look and behaviour

void TZephCustomGrid::SetOptions(TGridOptions value) {
  // CanShowEditor refuses while rows are selected, so an editor that is always open makes no sense
  // with it and the flag is dropped.
  if (value & goRowSelect) value &= ~goAlwaysShowEditor;
  if (value == options_) return;
  options_ = value;
  if (!editorMode_) {
    if (value & goAlwaysShowEditor)
      ShowCellEditor();
    else
      HideCellEditor();
  }
  // Moving to the cell already current rebuilds the selection in its row form, without scrolling.
  // SelectCell can refuse this like any other move.
  if (value & goRowSelect) MoveCurrent(Col(), Row(), true, false);
  const bool track = value & goThumbTracking;
  horizontalScrollBar()->setTracking(track);
  verticalScrollBar()->setTracking(track);
  UpdateScrollBars();
  InvalidateGrid();
}

void TZephCustomGrid::SetScrollBars(TScrollStyle value) {
  if (value == scrollBars_) return;
  scrollBars_ = value;
  UpdateScrollBars();
}

void TZephCustomGrid::SetBorderStyle(TGridBorderStyle value) {
  if (value == borderStyle_) return;
  borderStyle_ = value;
  setFrameStyle(value == bsSingle ? (QFrame::WinPanel | QFrame::Sunken) : QFrame::NoFrame);
}

void TZephCustomGrid::SetDefaultDrawing(bool value) {
  if (value == defaultDrawing_) return;
  defaultDrawing_ = value;
  InvalidateGrid();
}

void TZephCustomGrid::SetFixedColor(TColor value) {
  if (value == fixedColor_) return;
  fixedColor_ = value;
  InvalidateGrid();
}

void TZephCustomGrid::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  InvalidateGrid();
}

bool TZephCustomGrid::TabStop() const { return focusPolicy() & Qt::TabFocus; }

// The focus policy itself stores the setting. Without the tab stop a click still focuses the grid,
// which MouseDown tests.
void TZephCustomGrid::SetTabStop(bool value) { setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus); }

// ---- current cell, selection and scrolling

void TZephCustomGrid::SetCol(int32_t value) {
  if (value == current_.X) return;
  FocusCell(value, current_.Y, true);
}

void TZephCustomGrid::SetRow(int32_t value) {
  if (value == current_.Y) return;
  FocusCell(current_.X, value, true);
}

void TZephCustomGrid::SetLeftCol(int32_t value) {
  // A column past MaxLeftCol may come first and leave blank space at the right; SetScrollValues
  // stretches the bar's range to hold it.
  value = std::clamp(value, fixedCols_, colCount_ - 1);
  if (value != topLeft_.X) MoveTopLeft(value, topLeft_.Y);
}

void TZephCustomGrid::SetTopRow(int32_t value) {
  value = std::clamp(value, fixedRows_, rowCount_ - 1);
  if (value != topLeft_.Y) MoveTopLeft(topLeft_.X, value);
}

TGridRect TZephCustomGrid::Selection() const {
  return TGridRect{std::min(current_.X, anchor_.X), std::min(current_.Y, anchor_.Y), std::max(current_.X, anchor_.X),
                   std::max(current_.Y, anchor_.Y)};
}

// The bottom right corner becomes the current cell and the top left one the anchor. SelectCell is
// not asked and the view does not scroll.
void TZephCustomGrid::SetSelection(const TGridRect& value) {
  const TGridRect old = Selection();
  anchor_ = {value.Left, value.Top};
  current_ = {value.Right, value.Bottom};
  SelectionMoved(old);
}

int32_t TZephCustomGrid::VisibleColCount() const {
  const Axis a = HorzAxis();
  return a.lastFull - a.first + 1;
}

int32_t TZephCustomGrid::VisibleRowCount() const {
  const Axis a = VertAxis();
  return a.lastFull - a.first + 1;
}

// Moves the current cell and, with moveAnchor, the anchor; `show` scrolls the cell into view. The
// editor is not loaded here: callers that want it on the new cell call UpdateCellEditor or
// ShowCellEditor afterwards.
void TZephCustomGrid::MoveCurrent(int32_t aCol, int32_t aRow, bool moveAnchor, bool show) {
  if (aCol < 0 || aRow < 0 || aCol >= colCount_ || aRow >= rowCount_) throw EInvalidGridOperation(kIndexOutOfRange);
  // A refusal comes before any change, so selection, editor and scroll position stay as they were.
  if (!SelectCell(aCol, aRow)) return;
  const TGridRect oldSel = Selection();
  const TGridCoord oldCurrent = current_;
  current_ = {aCol, aRow};
  // This commits the open text. It goes to the cell in editorCol_ and editorRow_, so it lands in
  // the old cell though current_ already names the new one. An editor that is always shown stays
  // up until UpdateCellEditor swaps its cell.
  if (!(options_ & goAlwaysShowEditor)) HideCellEditor();
  // Without goRangeSelect the anchor follows whatever the caller asked, so the selection stays one
  // cell or one row.
  if (moveAnchor || !(options_ & goRangeSelect)) {
    anchor_ = current_;
    if (options_ & goRowSelect) anchor_.X = colCount_ - 1;
  }
  // Whatever column was asked for, a selected row starts at the first column that scrolls.
  if (options_ & goRowSelect) current_.X = fixedCols_;
  if (show) ClampInView(current_);
  SelectionMoved(oldSel);
  InvalidateCell(oldCurrent.X, oldCurrent.Y);
  InvalidateCell(current_.X, current_.Y);
}

// MoveCurrent has to come first, since UpdateCellEditor loads whatever cell is current by then.
// Click is raised even when SelectCell refused the move.
void TZephCustomGrid::FocusCell(int32_t aCol, int32_t aRow, bool moveAnchor) {
  MoveCurrent(aCol, aRow, moveAnchor, true);
  UpdateCellEditor();
  Click();
}

void TZephCustomGrid::MoveAnchor(const TGridCoord& newAnchor) {
  // The anchor moves alone only with range selection on and editing off. In other grids the
  // current cell goes along, so dragging moves one cell or row.
  if ((options_ & (goRangeSelect | goEditing)) == goRangeSelect) {
    const TGridRect oldSel = Selection();
    anchor_ = newAnchor;
    if (options_ & goRowSelect) anchor_.X = colCount_ - 1;
    // Uses the cell as given, not the anchor widened to the last column, so extending a row
    // selection does not scroll sideways to the end.
    ClampInView(newAnchor);
    SelectionMoved(oldSel);
  } else {
    MoveCurrent(newAnchor.X, newAnchor.Y, true, true);
  }
}

// Scrolls as little as possible: a cell before the view becomes the first line, one past the last
// whole line is brought to the far edge by AxisMaxFirst. A fixed cell leaves its direction alone,
// as it does not scroll.
void TZephCustomGrid::ClampInView(const TGridCoord& coord) {
  const Axis h = HorzAxis(), v = VertAxis();
  int32_t left = topLeft_.X, top = topLeft_.Y;
  if (coord.X >= fixedCols_) {
    if (coord.X < left)
      left = coord.X;
    else if (coord.X > h.lastFull)
      left = AxisMaxFirst(h, coord.X);
  }
  if (coord.Y >= fixedRows_) {
    if (coord.Y < top)
      top = coord.Y;
    else if (coord.Y > v.lastFull)
      top = AxisMaxFirst(v, coord.Y);
  }
  MoveTopLeft(left, top);
}

// Takes the position as given, so callers clamp it. topLeft_ is set before SetScrollValues, which
// works out ranges and page steps from it.
void TZephCustomGrid::MoveTopLeft(int32_t aLeft, int32_t aTop) {
  if (aLeft == topLeft_.X && aTop == topLeft_.Y) return;
  topLeft_ = {aLeft, aTop};
  SetScrollValues();
  InvalidateGrid();
  TopLeftChanged();
}

void TZephCustomGrid::TopLeftChanged() {
  // Only an editor that holds a cell follows it; a detached one stays hidden
  // until it is loaded again.
  if (editorMode_ && cellEditor_ && editorCol_ != -1 && editorRow_ != -1) {
    const bool wasPlaced = cellEditor_->Placed();
    cellEditor_->UpdateInPlace(CellRect(Col(), Row()));
    // Hiding bounced the focus through the grid and the field lost its
    // selection: shown again, it is selected as on a load.
    if (!wasPlaced && cellEditor_->Placed()) cellEditor_->SelectAll();
  }
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TZephCustomGrid::SelectionMoved(const TGridRect& oldSel) {
  InvalidateBlock(oldSel);
  InvalidateBlock(Selection());
}

void TZephCustomGrid::UpdateScrollBars() {
  // Changing a policy or value can call scrollContentsBy, which must not take that for a scroll by
  // the user. The old flag is restored rather than cleared, so a nested call does not lift the
  // guard of the outer one.
  const bool wasSetting = settingScroll_;
  settingScroll_ = true;
  const bool horz = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
  const bool vert = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
  setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  SetScrollValues();
  settingScroll_ = wasSetting;
}

void TZephCustomGrid::SetScrollValues() {
  const bool wasSetting = settingScroll_;
  settingScroll_ = true;
  QScrollBar* hb = horizontalScrollBar();
  // The bars count columns and rows, not pixels. The range includes topLeft_ even past the normal
  // limit: with MaxLeftCol 7 and column 9 in front it ends at 9, otherwise setValue would stop at
  // 7 and the bar would disagree with the view.
  hb->setRange(fixedCols_, std::max(MaxLeftCol(), topLeft_.X));
  hb->setSingleStep(1);
  hb->setPageStep(std::max(1, VisibleColCount()));
  hb->setValue(topLeft_.X);
  QScrollBar* vb = verticalScrollBar();
  vb->setRange(fixedRows_, std::max(MaxTopRow(), topLeft_.Y));
  vb->setSingleStep(1);
  vb->setPageStep(std::max(1, VisibleRowCount()));
  vb->setValue(topLeft_.Y);
  settingScroll_ = wasSetting;
}

// The pixel offsets Qt passes are of no use here; the bars' values are line indices and go
// straight to MoveTopLeft, which repaints the whole viewport.
void TZephCustomGrid::scrollContentsBy(int, int) {
  if (settingScroll_) return;
  MoveTopLeft(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// ---- hit testing

TGridCoord TZephCustomGrid::MouseCoord(int x, int y) const {
  TGridCoord c{AxisCellAt(HorzAxis(), x), AxisCellAt(VertAxis(), y)};
  // Half a hit is no hit: a point right of the last column but level with a row gives -1, -1.
  if (c.X < 0 || c.Y < 0) return {-1, -1};
  return c;
}

// The rectangle leaves out the grid line behind the cell and is cut at the right and bottom of the
// view. It is null while the cell is scrolled out.
QRect TZephCustomGrid::CellRect(int32_t aCol, int32_t aRow) const {
  if (aCol < 0 || aRow < 0 || aCol >= colCount_ || aRow >= rowCount_) return QRect();
  return BlockRect({aCol, aRow, aCol, aRow}, false);
}

void TZephCustomGrid::InvalidateBlock(const TGridRect& r) {
  // Grid lines are included, so the lines behind the block are repainted with it.
  const QRect pixels = BlockRect(r, true);
  if (!pixels.isEmpty()) viewport()->update(pixels);
}

void TZephCustomGrid::InvalidateCell(int32_t aCol, int32_t aRow) { InvalidateBlock({aCol, aRow, aCol, aRow}); }

void TZephCustomGrid::InvalidateRow(int32_t aRow) { InvalidateBlock({0, aRow, colCount_ - 1, aRow}); }

void TZephCustomGrid::InvalidateCol(int32_t aCol) { InvalidateBlock({aCol, 0, aCol, rowCount_ - 1}); }

void TZephCustomGrid::InvalidateGrid() { viewport()->update(); }

// The grid counts as active while the focus is in its editor, too.
bool TZephCustomGrid::IsActiveControl() const {
  const QWidget* f = window()->focusWidget();
  return f && OwnsWidget(f);
}

QFont TZephCustomGrid::EditorFont() const {
  // Every property marked as set: a font taken over from the grid's parent has
  // none marked, and the editor would resolve it against its own box's font.
  QFont f = font();
  f.setResolveMask(QFont::AllPropertiesResolved);
  return f;
}

bool TZephCustomGrid::OwnsWidget(const QWidget* w) const { return w == this || isAncestorOf(w); }

// ---- the edit cycle

bool TZephCustomGrid::CanShowEditor() const {
  // Editing has to be on and row selection off. editorMode_ says that the editor is wanted, not
  // that it shows; unless it is always shown, the focus must also be in the grid.
  if ((options_ & (goRowSelect | goEditing)) != goEditing) return false;
  if (!editorMode_) return false;
  if (!testAttribute(Qt::WA_WState_Created)) return false;
  return (options_ & goAlwaysShowEditor) || IsActiveControl();
}

void TZephCustomGrid::WatchEditor() {
  // The editor's window and its text field can be two widgets, and the focus can leave from
  // either, so both are watched.
  cellEditor_->EditorWindow()->installEventFilter(this);
  if (cellEditor_->TextField() != cellEditor_->EditorWindow()) cellEditor_->TextField()->installEventFilter(this);
}

// Brings the editor in line with current_: makes it on first use, swaps its cell if the current
// one changed, then places it. It is cheap to repeat: if the cell is the same, the editor only
// moves and text being typed is kept.
void TZephCustomGrid::UpdateCellEditor() {
  if (!CanShowEditor()) return;
  if (!cellEditor_) {
    TInplaceEditor* made = CreateEditor();
    if (!made) return;
    cellEditor_ = made;
    cellEditor_->AttachGrid(this);
    if (cellEditor_->EditorWindow()->parentWidget() != viewport()) cellEditor_->EditorWindow()->setParent(viewport());
    cellEditor_->EditorWindow()->hide();
    WatchEditor();
    LoadCellEditor();
  } else if (current_.X != editorCol_ || current_.Y != editorRow_) {
    // The old text must be committed before LoadCellEditor overwrites both the text and the cell
    // it belongs to.
    CloseCellEditor();
    LoadCellEditor();
  }
  // Asked again because the commit and the load run handlers that may have ended the edit or taken
  // the focus away.
  if (CanShowEditor()) cellEditor_->MoveInPlace(CellRect(Col(), Row()));
}

void TZephCustomGrid::LoadCellEditor() {
  editorCol_ = current_.X;
  editorRow_ = current_.Y;
  cellEditor_->UpdateContents();
  // A maximum length of -1 marks the cell as read-only.
  canEditModify_ = cellEditor_->GetMaxLength() != -1;
  cellEditor_->SelectAll();
}

void TZephCustomGrid::CloseCellEditor() {
  if (!cellEditor_) return;
  try {
    CommitCellEditor();
  } catch (...) {
    // Text that was refused is let go with its cell, so the next close does not commit it and
    // raise again. The exception still reaches the caller.
    editorCol_ = -1;
    editorRow_ = -1;
    cellEditor_->HideInPlace();
    throw;
  }
  // The cell is dropped before hiding, because hiding can move the focus; a commit reached from
  // there finds no cell to write to.
  editorCol_ = -1;
  editorRow_ = -1;
  cellEditor_->HideInPlace();
}

// Writes to the cell the text was loaded from, not to current_. With no cell held nothing is
// written, so closing twice commits once.
void TZephCustomGrid::CommitCellEditor() {
  if (cellEditor_ && editorCol_ != -1 && editorRow_ != -1) SetEditText(editorCol_, editorRow_, cellEditor_->GetText());
}

void TZephCustomGrid::ShowCellEditor() {
  // The wish is kept even if the editor cannot show yet; UpdateCellEditor on a later focus-in then
  // opens it.
  editorMode_ = true;
  UpdateCellEditor();
}

void TZephCustomGrid::HideCellEditor() {
  editorMode_ = false;
  CloseCellEditor();
}

// Forgets the held cell without a commit, so text typed so far is lost. UpdateCellEditor then sees
// a different cell and, if the editor may show, loads the text anew; if not, the editor stays
// detached.
void TZephCustomGrid::ReloadCellEditor() {
  editorCol_ = -1;
  editorRow_ = -1;
  UpdateCellEditor();
}

void TZephCustomGrid::SetEditorMode(bool value) {
  if (!value) {
    HideCellEditor();
  } else {
    ShowCellEditor();
    // Loading selects the whole text, and the next key would replace it. Opened this way, the text
    // is left unselected.
    if (cellEditor_) cellEditor_->Deselect();
  }
}

// These defaults let everything through and hold no text; a subclass overrides the ones it needs.
bool TZephCustomGrid::CanGridAcceptKey(uint16_t, TShiftState) const { return true; }
bool TZephCustomGrid::CanEditAcceptKey(char) const { return true; }

std::string TZephCustomGrid::GetEditText(int32_t, int32_t) { return std::string(); }
void TZephCustomGrid::SetEditText(int32_t, int32_t, const std::string&) {}
void TZephCustomGrid::GridCellChanged(int32_t, int32_t, const std::string&) {}
std::string TZephCustomGrid::GetEditMask(int32_t, int32_t) { return std::string(); }
int TZephCustomGrid::GetEditLimit() { return 0; }

bool TZephCustomGrid::SelectCell(int32_t, int32_t) { return true; }
// CreateEditor lives with TIntegerEdit (integeredit.cpp).
void TZephCustomGrid::DrawCell(int32_t, int32_t, const QRect&, TGridDrawState) {}

// ---- moving lines

void TZephCustomGrid::MoveColumn(int32_t fromIndex, int32_t toIndex) {
  if (fromIndex == toIndex) return;
  if (fromIndex < 0 || toIndex < 0 || fromIndex >= colCount_ || toIndex >= colCount_)
    throw EInvalidGridOperation(kIndexOutOfRange);
  // The current cell, the anchor and the cell being edited go with their column, so text still in
  // the editor is committed to the column it came from, at its new index.
  MoveAdjust(current_.X, fromIndex, toIndex);
  MoveAdjust(anchor_.X, fromIndex, toIndex);
  if (editorCol_ != -1) MoveAdjust(editorCol_, fromIndex, toIndex);
  MoveExtent(colWidths_, fromIndex, toIndex);
  // Called once the indices and widths already show the new order, so an override that moves its
  // data reads the final state.
  ColumnMoved(fromIndex, toIndex);
  UpdateScrollBars();
  InvalidateGrid();
}

void TZephCustomGrid::MoveRow(int32_t fromIndex, int32_t toIndex) {
  if (fromIndex == toIndex) return;
  if (fromIndex < 0 || toIndex < 0 || fromIndex >= rowCount_ || toIndex >= rowCount_)
    throw EInvalidGridOperation(kIndexOutOfRange);
  MoveAdjust(current_.Y, fromIndex, toIndex);
  MoveAdjust(anchor_.Y, fromIndex, toIndex);
  if (editorRow_ != -1) MoveAdjust(editorRow_, fromIndex, toIndex);
  MoveExtent(rowHeights_, fromIndex, toIndex);
  RowMoved(fromIndex, toIndex);
  UpdateScrollBars();
  InvalidateGrid();
}

void TZephCustomGrid::ColumnMoved(int32_t, int32_t) {}
void TZephCustomGrid::RowMoved(int32_t, int32_t) {}
// The indices are references: besides refusing with false, an override can change which line moves
// and where to, and the mouse code goes on with the changed values.
bool TZephCustomGrid::BeginColumnDrag(int32_t&, int32_t&, QPoint) { return true; }
bool TZephCustomGrid::EndColumnDrag(int32_t&, int32_t&, QPoint) { return true; }
bool TZephCustomGrid::BeginRowDrag(int32_t&, int32_t&, QPoint) { return true; }
bool TZephCustomGrid::EndRowDrag(int32_t&, int32_t&, QPoint) { return true; }

// ---- keyboard

void TZephCustomGrid::KeyDown(uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
  if (key == 0) return;
  // A refused key still runs through the code below. As 0 it matches no case, which leaves just
  // the clamping at the end.
  if (!CanGridAcceptKey(key, shift)) key = 0;
  const Axis h = HorzAxis(), v = VertAxis();
  const bool rowSelect = options_ & goRowSelect;
  // A page is the last whole line shown minus the top line: the line that was
  // last stays in view as the first.
  const int32_t pageWidth = std::max(1, h.lastFull - topLeft_.X);
  // With top row 5 and last whole row 14 the page is 9, so Page Down brings row 14 to the top. A
  // view with one whole row still pages by 1.
  const int32_t pageHeight = std::max(1, v.lastFull - topLeft_.Y);
  TGridCoord cur = current_, tl = topLeft_;
  if (shift & ssCtrl) {
    switch (key) {
      // Ctrl with Up or Down scrolls the view by one row and leaves the current cell where it is.
      case VK_UP: --tl.Y; break;
      case VK_DOWN: ++tl.Y; break;
      case VK_LEFT:
        if (!rowSelect) {
          cur.X -= pageWidth;
          tl.X -= pageWidth;
        }
        break;
      case VK_RIGHT:
        if (!rowSelect) {
          cur.X += pageWidth;
          tl.X += pageWidth;
        }
        break;
      case VK_PRIOR: cur.Y = topLeft_.Y; break;
      case VK_NEXT: cur.Y = v.lastFull; break;
      case VK_HOME: cur = {fixedCols_, fixedRows_}; break;
      case VK_END: cur = {colCount_ - 1, rowCount_ - 1}; break;
      default: break;
    }
  } else {
    switch (key) {
      case VK_UP: --cur.Y; break;
      case VK_DOWN: ++cur.Y; break;
      // With whole rows selected there is no column to move to, so left and right step through the
      // rows.
      case VK_LEFT: rowSelect ? --cur.Y : --cur.X; break;
      case VK_RIGHT: rowSelect ? ++cur.Y : ++cur.X; break;
      case VK_NEXT:
        // Cell and view move by the same amount, so the cell keeps its place on the screen until
        // one of them reaches an end.
        cur.Y += pageHeight;
        tl.Y += pageHeight;
        break;
      case VK_PRIOR:
        cur.Y -= pageHeight;
        tl.Y -= pageHeight;
        break;
      case VK_HOME: rowSelect ? (cur.Y = fixedRows_) : (cur.X = fixedCols_); break;
      case VK_END: rowSelect ? (cur.Y = rowCount_ - 1) : (cur.X = colCount_ - 1); break;
      case VK_TAB:
        if (!(shift & ssAlt)) {
          // Tab runs through the scrolled cells row by row and wraps: after the last cell comes
          // the first, and Shift+Tab goes from the first to the last.
          if (shift & ssShift) {
            if (--cur.X < fixedCols_) {
              cur.X = colCount_ - 1;
              if (--cur.Y < fixedRows_) cur.Y = rowCount_ - 1;
            }
            // Here Shift only gives the direction. Left set, it would keep the anchor in FocusCell
            // below and stretch the selection.
            shift = 0;
          } else if (++cur.X >= colCount_) {
            cur.X = fixedCols_;
            if (++cur.Y >= rowCount_) cur.Y = fixedRows_;
          }
        }
        break;
      case VK_F2: SetEditorMode(true); break;
      default: break;
    }
  }
  const int32_t maxLeft = MaxLeftCol(), maxTop = MaxTopRow();
  tl.X = std::clamp(tl.X, fixedCols_, std::max(fixedCols_, maxLeft));
  tl.Y = std::clamp(tl.Y, fixedRows_, std::max(fixedRows_, maxTop));
  // The view moves first, so FocusCell then finds the paged cell in view and does not scroll it to
  // another place.
  if (tl.X != topLeft_.X || tl.Y != topLeft_.Y) MoveTopLeft(tl.X, tl.Y);
  // The cases above step without checking ends; overshoot is cut here, so Page Down near the end
  // lands on the last row.
  cur.X = std::clamp(cur.X, fixedCols_, colCount_ - 1);
  cur.Y = std::clamp(cur.Y, fixedRows_, rowCount_ - 1);
  // With Shift the anchor stays, and the selection grows if the options allow ranges.
  if (cur.X != current_.X || cur.Y != current_.Y) FocusCell(cur.X, cur.Y, !(shift & ssShift));
}

void TZephCustomGrid::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
  // Enter opens and closes the editor. When it is always shown, the key is left for
  // EditorKeyPress.
  if (!(options_ & goAlwaysShowEditor) && key == 13) {
    if (editorMode_)
      HideCellEditor();
    else
      ShowCellEditor();
    key = 0;
  }
}

void TZephCustomGrid::GridKeyPress(char& key) {
  // Where char is signed, letters above 127 are negative and would fail the test for printable
  // characters.
  const uint8_t c = static_cast<uint8_t>(key);
  if ((options_ & goEditing) && (c == 8 || c >= 32)) {
    // Typing on the grid opens the editor and types there.
    ShowCellEditor();
    // An editor that holds the cell takes the character even while its row
    // is scrolled out of view: the answer must not lose it.
    if (cellEditor_ && (cellEditor_->Placed() || (editorCol_ == current_.X && editorRow_ == current_.Y)))
      cellEditor_->TypeChar(key);
    // The character belongs to the editor now, so KeyPress is not run for it here.
    key = 0;
    return;
  }
  KeyPress(key);
}

void TZephCustomGrid::KeyUp(uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TZephCustomGrid::keyPressEvent(QKeyEvent* e) {
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  // Qt reports Shift+Tab as a key of its own; the Shift flag is added so that KeyDown goes
  // backwards.
  const bool backtab = e->key() == Qt::Key_Backtab;
  // Keys the grid leaves to its dialog: Esc and Enter, unless it edits. An
  // editing grid whose editor is wanted or holds a cell (hidden, say, because
  // its row was scrolled away) keeps them, as the editor itself does.
  const bool editing = (options_ & goEditing) && (editorMode_ || (cellEditor_ && editorCol_ != -1));
  const bool dialogKey = (e->key() == Qt::Key_Escape && !editing) || (enter && !(options_ & goEditing));
  // A key-down handler may delete the grid, and the character stage that follows must not touch it
  // then.
  QPointer<TZephCustomGrid> self(this);
  const TKeyStageResult r = RunKeyStages(
      *e, [&](uint16_t& key, TShiftState shift) { KeyDown(key, backtab ? (shift | ssShift) : shift); },
      dialogKey ? TKeyPressStage() : TKeyPressStage([&](char& c) {
        if (self) GridKeyPress(c);
      }));
  // An ignored event goes on to the parent, where the dialog can act on Enter or Esc. A handler
  // that cleared the key keeps it from getting there.
  if (dialogKey && r.Key != 0)
    e->ignore();
  else
    e->accept();
}

void TZephCustomGrid::keyReleaseEvent(QKeyEvent* e) {
  uint16_t key = VirtualKeyFromQt(*e);
  KeyUp(key, ShiftStateFromQt(e->modifiers()));
  e->accept();
}

bool TZephCustomGrid::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(e);
    const bool tab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
    // QWidget's own handling would use Tab to change the focus before keyPressEvent saw it. With
    // goTabs on and no row selection, a Tab without Ctrl or Alt is taken out here.
    if (tab && (options_ & (goTabs | goRowSelect)) == goTabs && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      keyPressEvent(ke);
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

// Walks the window's focus chain past the grid's own children to the next visible, enabled widget
// that accepts Tab. The chain is a ring, so coming back to the grid means there is none; the
// counter bounds the walk in any case.
void TZephCustomGrid::FocusNeighbour(bool forward) {
  QWidget* w = this;
  for (int guard = 0; guard < 10000; ++guard) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == this) return;
    if (OwnsWidget(w)) continue;
    if (w->window() == window() && w->isVisibleTo(window()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

// ---- mouse

void TZephCustomGrid::Click() {
  if (OnClick) OnClick(this);
}

void TZephCustomGrid::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

// Sizing starts in the headings only: columns from the fixed rows, rows from the fixed columns.
// Without a hit sizingPos and sizingOfs are not written, so callers set them beforehand.
void TZephCustomGrid::CalcSizingState(int x, int y, TGridState& state, int32_t& index, int& sizingPos,
                                      int& sizingOfs) const {
  state = gsNormal;
  index = -1;
  if (!(options_ & (goColSizing | goRowSizing))) return;
  const Axis h = HorzAxis(), v = VertAxis();
  auto scan = [&](const Axis& a, int pos, TGridState s) {
    int end = a.fixedBoundary;
    for (int32_t i = a.first; i <= a.lastVisible; ++i) {
      end += a.Size(i);
      // A line whose end lies outside the view cannot be grabbed.
      if (end > a.gridBoundary) break;
      // With a cell ending at 100 and a grid line of 1, positions 97 to 103 count. The first line
      // that matches wins.
      if (pos >= end - kSizingZone && pos <= end + a.line + kSizingZone - 1) {
        state = s;
        index = i;
        sizingPos = end;
        // The distance from the mouse to the edge is kept, so the sizing line does not jump to the
        // pointer when the drag begins.
        sizingOfs = end - pos;
        return;
      }
      end += a.line;
    }
  };
  if ((options_ & goColSizing) && x > h.fixedBoundary && y < v.fixedBoundary)
    scan(h, x, gsColSizing);
  else if ((options_ & goRowSizing) && y > v.fixedBoundary && x < h.fixedBoundary)
    scan(v, y, gsRowSizing);
}

// A mouse held still outside the cells sends no moves; the ticks keep the drag scrolling.
void TZephCustomGrid::StartTimer() { timer_.start(kSelectionTimerMs, this); }

void TZephCustomGrid::StopTimer() { timer_.stop(); }

// Drops a drag without applying it: no size is set and no line moves.
void TZephCustomGrid::CancelMode() {
  StopTimer();
  if (gridState_ != gsNormal) viewport()->update();  // erases a sizing line or move mark
  gridState_ = gsNormal;
  moveDrawn_ = false;
}

void TZephCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y, bool isDouble,
                                int64_t timestamp) {
  // Lets PressIsDoubleClick recognise a second click that lands on the editor which the first one
  // opened.
  if (button == mbLeft && cellEditor_) cellEditor_->GridPressTime = timestamp;
  moveDrawn_ = false;
  // Read before CloseCellEditor, because hiding the editor takes the focus from its field.
  const bool fieldHadFocus = cellEditor_ && cellEditor_->TextFieldHasFocus();
  // A commit that raises ends the press here, before the current cell or the drag state changes.
  CloseCellEditor();
  if (focusPolicy() & Qt::ClickFocus) {
    if (!IsFocusChild(this)) {
      setFocus(Qt::MouseFocusReason);
    } else if (mouseFocusPending_ || fieldHadFocus) {
      // The grid takes the focus now (Qt gave it before the press, or it
      // comes back from the text field): as on gaining it.
      mouseFocusPending_ = false;
      InvalidateBlock(Selection());
      UpdateCellEditor();
    }
  }
  // setFocus above may have set the flag again through focusInEvent. The press has done the work
  // by now, and clearing the flag turns the delayed call there into a no-op.
  mouseFocusPending_ = false;
  if (button == mbLeft && isDouble) {
    DblClick();
  } else if (button == mbLeft) {
    TGridState state;
    int32_t index;
    int pos = 0, ofs = 0;
    CalcSizingState(x, y, state, index, pos, ofs);
    if (state != gsNormal) {
      gridState_ = state;
      sizingIndex_ = index;
      sizingPos_ = pos;
      sizingOfs_ = ofs;
      viewport()->update();
    } else {
      const Axis h = HorzAxis(), v = VertAxis();
      const TGridCoord hit{AxisCellAt(h, x), AxisCellAt(v, y)};
      if (hit.X >= fixedCols_ && hit.Y >= fixedRows_) {
        if (options_ & goEditing) {
          // A click on the current cell opens the editor. A click on another cell only moves
          // there, since MoveCurrent switches editorMode_ off unless the editor is always shown.
          if (hit == current_) {
            ShowCellEditor();
          } else {
            MoveCurrent(hit.X, hit.Y, true, true);
            UpdateCellEditor();
          }
          Click();
        } else {
          gridState_ = gsSelecting;
          StartTimer();
          if (shift & ssShift)
            MoveAnchor(hit);
          else
            MoveCurrent(hit.X, hit.Y, true, true);
        }
      } else if ((options_ & goRowMoving) && hit.X >= 0 && hit.X < fixedCols_ && hit.Y >= fixedRows_) {
        moveIndex_ = hit.Y;
        // Target and source start out equal, so a press released without a drag moves nothing
        // unless an override changes them.
        movePos_ = moveIndex_;
        if (BeginRowDrag(moveIndex_, movePos_, QPoint(x, y))) {
          gridState_ = gsRowMoving;
          moveDrawn_ = true;
          viewport()->update();
          StartTimer();
        }
      } else if ((options_ & goColMoving) && hit.Y >= 0 && hit.Y < fixedRows_ && hit.X >= fixedCols_) {
        moveIndex_ = hit.X;
        movePos_ = moveIndex_;
        if (BeginColumnDrag(moveIndex_, movePos_, QPoint(x, y))) {
          gridState_ = gsColMoving;
          moveDrawn_ = true;
          viewport()->update();
          StartTimer();
        }
      }
    }
  }
  try {
    // The owner hears of the press last, when focus, current cell and drag state are settled.
    if (OnMouseDown) OnMouseDown(this, button, shift | (isDouble ? ssDouble : 0), x, y);
  } catch (...) {
    if (moveDrawn_) viewport()->update();
    throw;
  }
}

void TZephCustomGrid::mousePressEvent(QMouseEvent* e) {
  lastMouse_ = e->position().toPoint();
  MouseDown(ButtonOf(e->button()), ShiftStateFromQt(e->modifiers(), e->buttons()), lastMouse_.x(), lastMouse_.y(),
            false, static_cast<int64_t>(e->timestamp()));
  e->accept();
}

void TZephCustomGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  lastMouse_ = e->position().toPoint();
  MouseDown(ButtonOf(e->button()), ShiftStateFromQt(e->modifiers(), e->buttons()), lastMouse_.x(), lastMouse_.y(),
            true, static_cast<int64_t>(e->timestamp()));
  e->accept();
}

// Picks the line under the mouse as the target. Before the scrolled part it is the first line
// shown, past the last whole line that line. The clamp keeps the target out of the fixed part.
void TZephCustomGrid::UpdateMovePos(int mouse, bool horizontal) {
  const Axis a = horizontal ? HorzAxis() : VertAxis();
  int32_t target = AxisCellAt(a, mouse);
  if (mouse < a.fixedBoundary) {
    target = a.first;
  } else if (mouse >= a.fullVisBoundary) {
    target = a.lastFull;
  } else if (target < 0) {
    target = movePos_;
  }
  target = std::clamp(target, a.fixedCount, a.count - 1);
  if (target != movePos_) {
    movePos_ = target;
    viewport()->update();
  }
}

// Scrolls one line at most per call; mouse moves and timer ticks both come here, so holding the
// mouse outside keeps scrolling.
void TZephCustomGrid::MoveAndScroll(int mouse, bool horizontal) {
  const Axis a = horizontal ? HorzAxis() : VertAxis();
  // Beyond the non-fixed cells shown: scroll one line, then follow.
  if (mouse < a.fixedBoundary && movePos_ > a.fixedCount && a.first > a.fixedCount) {
    horizontal ? MoveTopLeft(topLeft_.X - 1, topLeft_.Y) : MoveTopLeft(topLeft_.X, topLeft_.Y - 1);
  } else if (mouse >= a.fullVisBoundary && movePos_ >= a.lastFull && a.lastFull < a.count - 1) {
    const int32_t maxFirst = AxisMaxFirst(a, a.count - 1);
    // Stops once the last line shows whole, so a drag does not scroll into blank space.
    if (a.first < maxFirst)
      horizontal ? MoveTopLeft(topLeft_.X + 1, topLeft_.Y) : MoveTopLeft(topLeft_.X, topLeft_.Y + 1);
  }
  // UpdateMovePos measures again for itself, because `a` is out of date after a scroll.
  UpdateMovePos(mouse, horizontal);
}

void TZephCustomGrid::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  lastMouse_ = p;
  switch (gridState_) {
    case gsSelecting: {
      const Axis h = HorzAxis(), v = VertAxis();
      const TGridCoord cell{AxisCellAt(h, p.x()), AxisCellAt(v, p.y())};
      // One line past the last whole one is the furthest a move may reach, which takes in a line
      // shown in part. Beyond that TimedScroll goes on step by step, so a fast drag does not leap
      // ahead.
      if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ && cell.X <= h.lastFull + 1 && cell.Y <= v.lastFull + 1 &&
          !(cell == anchor_))
        MoveAnchor(cell);
      break;
    }
    case gsRowSizing:
    case gsColSizing:
      // Grabbed 2 pixels before the edge, the sizing line stays 2 pixels ahead of the mouse. The
      // size itself changes on release.
      sizingPos_ = (gridState_ == gsRowSizing ? p.y() : p.x()) + sizingOfs_;
      viewport()->update();
      break;
    case gsColMoving: MoveAndScroll(p.x(), true); break;
    case gsRowMoving: MoveAndScroll(p.y(), false); break;
    case gsNormal: {
      TGridState state;
      int32_t index;
      int pos = 0, ofs = 0;
      CalcSizingState(p.x(), p.y(), state, index, pos, ofs);
      if (state == gsColSizing)
        viewport()->setCursor(Qt::SplitHCursor);
      else if (state == gsRowSizing)
        viewport()->setCursor(Qt::SplitVCursor);
      else
        viewport()->unsetCursor();
      break;
    }
  }
  if (OnMouseMove) OnMouseMove(this, ShiftStateFromQt(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TZephCustomGrid::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  lastMouse_ = p;
  const TGridState state = gridState_;
  struct Reset {  // the state is normal again after every mouse-up, whatever raised
    TZephCustomGrid* g;
    ~Reset() {
      g->gridState_ = gsNormal;
      g->moveDrawn_ = false;
    }
  } reset{this};
  switch (state) {
    case gsSelecting:
      // Takes in the final position while gridState_ is still gsSelecting; OnMouseMove is raised
      // by this as well.
      mouseMoveEvent(e);
      StopTimer();
      UpdateCellEditor();
      Click();
      break;
    case gsRowSizing:
    case gsColSizing: {
      // update() only schedules the paint. By then Reset has put the state back to normal, and the
      // sizing line is not drawn again.
      viewport()->update();
      const Axis a = state == gsColSizing ? HorzAxis() : VertAxis();
      int start = a.fixedBoundary;
      for (int32_t i = a.first; i < sizingIndex_ && i < a.count; ++i) start += a.Size(i) + a.line;
      // The new size is measured from where the sized line starts: a start of 21 and a sizing line
      // at 91 give 70. Dragged to its start or before it, the line keeps its old size.
      const int newSize = sizingPos_ - start;
      if (newSize > 1) {
        if (state == gsColSizing)
          SetColWidths(sizingIndex_, newSize);
        else
          SetRowHeights(sizingIndex_, newSize);
      }
      break;
    }
    case gsColMoving:
    case gsRowMoving: {
      viewport()->update();
      // Stopped before the drag hooks run, so that no tick can scroll or change movePos_
      // meanwhile.
      StopTimer();
      const bool col = state == gsColMoving;
      // The indices are compared after the hook, which may have changed them.
      if ((col ? EndColumnDrag(moveIndex_, movePos_, p) : EndRowDrag(moveIndex_, movePos_, p)) &&
          moveIndex_ != movePos_)
        col ? MoveColumn(moveIndex_, movePos_) : MoveRow(moveIndex_, movePos_);
      UpdateCellEditor();
      break;
    }
    default: UpdateCellEditor(); break;
  }
  if (OnMouseUp)
    OnMouseUp(this, ButtonOf(e->button()), ShiftStateFromQt(e->modifiers(), e->buttons()), p.x(), p.y());
  e->accept();
}

bool TZephCustomGrid::DoMouseWheelDown(TShiftState shift, QPoint pos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, shift, pos, handled);
  // A notch moves the current row and the view follows if it must. SetRow goes through FocusCell,
  // so Click is raised too; a handler that sets `handled` stops the move.
  if (!handled && current_.Y < rowCount_ - 1) SetRow(current_.Y + 1);
  return true;
}

bool TZephCustomGrid::DoMouseWheelUp(TShiftState shift, QPoint pos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, shift, pos, handled);
  if (!handled && current_.Y > fixedRows_) SetRow(current_.Y - 1);
  return true;
}

bool TZephCustomGrid::MouseWheel(TShiftState shift, int angleDelta, QPoint pos) {
  // A touchpad sends small deltas: gather them into whole notches, and start
  // again when the direction turns.
  if ((angleDelta > 0 && wheelAccum_ < 0) || (angleDelta < 0 && wheelAccum_ > 0)) wheelAccum_ = 0;
  // Three deltas of 50 make 150: one step of 120, with 30 left over for the next event.
  wheelAccum_ += angleDelta;
  // The handlers may delete the grid. `self` is tested before wheelAccum_ in each round, as the
  // counter is a member.
  QPointer<TZephCustomGrid> self(this);
  while (self && wheelAccum_ >= kWheelStep) {
    wheelAccum_ -= kWheelStep;
    DoMouseWheelUp(shift, pos);
  }
  while (self && wheelAccum_ <= -kWheelStep) {
    wheelAccum_ += kWheelStep;
    DoMouseWheelDown(shift, pos);
  }
  return true;
}

void TZephCustomGrid::wheelEvent(QWheelEvent* e) {
  MouseWheel(ShiftStateFromQt(e->modifiers(), e->buttons()), e->angleDelta().y(), e->position().toPoint());
  e->accept();
}

void TZephCustomGrid::timerEvent(QTimerEvent* e) {
  if (e->timerId() == timer_.timerId())
    TimedScroll();
  else
    QAbstractScrollArea::timerEvent(e);
}

void TZephCustomGrid::TimedScroll() {
  const QPoint p = lastMouse_;
  switch (gridState_) {
    case gsColMoving: MoveAndScroll(p.x(), true); break;
    case gsRowMoving: MoveAndScroll(p.y(), false); break;
    case gsSelecting: {
      const Axis h = HorzAxis(), v = VertAxis();
      // Each tick takes the anchor at most one cell per direction towards a mouse held outside the
      // scrolled cells, and MoveAnchor scrolls after it. Inside them the anchor stays, as moves
      // are dealt with in mouseMoveEvent.
      TGridCoord a = anchor_;
      if (p.x() < h.fixedBoundary) {
        if (a.X > fixedCols_) --a.X;
      } else if (p.x() > h.fullVisBoundary) {
        if (a.X < colCount_ - 1) ++a.X;
      }
      if (p.y() < v.fixedBoundary) {
        if (a.Y > fixedRows_) --a.Y;
      } else if (p.y() > v.fullVisBoundary) {
        if (a.Y < rowCount_ - 1) ++a.Y;
      }
      if (!(a == anchor_)) MoveAnchor(a);
      break;
    }
    // A tick that finds no drag under way ends the timer.
    default: StopTimer(); break;
  }
}

// ---- focus

void TZephCustomGrid::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  const bool fromEditorWindow = focusFromEditorWindow_;
  // The flag is good for one focus change and is used up here.
  focusFromEditorWindow_ = false;
  // inside_ covers the grid and its editor together, so OnEnter is raised once until
  // FocusLeftGrid, however often the focus passes between the two.
  if (!inside_) {
    inside_ = true;
    if (OnEnter) OnEnter(this);
  }
  // The focus came back because the editor was being hidden or left; going on would open it again
  // at once.
  if (fromEditorWindow) return;
  InvalidateBlock(Selection());
  if (e->reason() == Qt::MouseFocusReason && QGuiApplication::mouseButtons() != Qt::NoButton) {
    // Qt focuses before it delivers the press; the press closes the editor
    // first and then takes the focus, so the editor waits for it.
    mouseFocusPending_ = true;
    // Runs if no press reaches MouseDown to clear the flag first. With `this` as context the call
    // is dropped if the grid is destroyed before it.
    QTimer::singleShot(0, this, [this] {
      if (!mouseFocusPending_) return;
      mouseFocusPending_ = false;
      UpdateCellEditor();
    });
    return;
  }
  UpdateCellEditor();
}

void TZephCustomGrid::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  InvalidateBlock(Selection());
  // A popup menu or a switch to another window is not leaving the grid: the editor stays open and
  // OnExit is not raised.
  if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) return;
  const QWidget* f = QApplication::focusWidget();
  if (f && OwnsWidget(f)) return;  // into the editor
  FocusLeftGrid();
}

void TZephCustomGrid::FocusLeftGrid() {
  if (gridState_ != gsNormal) CancelMode();
  // inside_ is cleared before the commit, which may raise or move the focus; a second call then
  // does not raise OnExit again.
  const bool wasInside = inside_;
  inside_ = false;
  CloseCellEditor();
  if (wasInside && OnExit) OnExit(this);
}

void TZephCustomGrid::TakeFocusFromEditor() {
  focusFromEditorWindow_ = true;
  setFocus(Qt::OtherFocusReason);
  // No focus-in event comes if the grid already had the focus or its window is inactive. Left set,
  // the flag would wrongly mark a later one.
  focusFromEditorWindow_ = false;
}

bool TZephCustomGrid::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusOut && cellEditor_ &&
      (watched == cellEditor_->EditorWindow() || watched == cellEditor_->TextField())) {
    auto* fe = static_cast<QFocusEvent*>(e);
    const QWidget* f = QApplication::focusWidget();
    // The focus-out event comes before the grid's focus-in, so the flag is in place when
    // focusInEvent reads it.
    if (watched == cellEditor_->EditorWindow() && f == this) focusFromEditorWindow_ = true;
    if (fe->reason() != Qt::PopupFocusReason && fe->reason() != Qt::ActiveWindowFocusReason && !(f && OwnsWidget(f))) {
      InvalidateBlock(Selection());
      FocusLeftGrid();
    }
  }
  return QAbstractScrollArea::eventFilter(watched, e);
}

void TZephCustomGrid::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange && cellEditor_) cellEditor_->SetEditorFont(EditorFont());
  QAbstractScrollArea::changeEvent(e);
}

void TZephCustomGrid::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // The client size decides the page steps and how far the view can scroll.
  UpdateScrollBars();
}

// ---- painting

void TZephCustomGrid::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  // Points at a painter local to this call, so it is valid only while PaintGrid runs; the catch
  // below makes sure it is cleared.
  canvas_ = &p;
  try {
    PaintGrid(p);
  } catch (...) {
    // Painting never raises out of the paint event.
  }
  canvas_ = nullptr;
}

void TZephCustomGrid::PaintGrid(QPainter& p) {
  const Axis h = HorzAxis(), v = VertAxis();
  p.fillRect(viewport()->rect(), toQColor(color_));
  // Without fixed columns or rows these are -1, and the ranges 0..-1 below draw nothing.
  const int32_t fc = fixedCols_ - 1, fr = fixedRows_ - 1;
  // Four bands: the fixed corner, the fixed rows, the fixed columns and the scrolled cells. Grid
  // lines come after all the cells, so what a cell paints over its edge does not hide them.
  DrawCellsRange(p, 0, fc, 0, fr, 0, 0, h, v);
  DrawCellsRange(p, h.first, h.lastVisible, 0, fr, h.fixedBoundary, 0, h, v);
  DrawCellsRange(p, 0, fc, v.first, v.lastVisible, 0, v.fixedBoundary, h, v);
  DrawCellsRange(p, h.first, h.lastVisible, v.first, v.lastVisible, h.fixedBoundary, v.fixedBoundary, h, v);
  DrawLines(p, h, v, 0, fc, 0, fr, 0, 0, true, true);
  DrawLines(p, h, v, h.first, h.lastVisible, 0, fr, h.fixedBoundary, 0, false, true);
  DrawLines(p, h, v, 0, fc, v.first, v.lastVisible, 0, v.fixedBoundary, true, false);
  DrawLines(p, h, v, h.first, h.lastVisible, v.first, v.lastVisible, h.fixedBoundary, v.fixedBoundary, false, false);

  // Sizing line and move mark.
  const QColor mark = toQColor(clWindowText);
  if (gridState_ == gsColSizing) p.fillRect(QRect(sizingPos_, 0, 1, viewport()->height()), mark);
  if (gridState_ == gsRowSizing) p.fillRect(QRect(0, sizingPos_, viewport()->width(), 1), mark);
  if (moveDrawn_ && (gridState_ == gsColMoving || gridState_ == gsRowMoving)) {
    const bool col = gridState_ == gsColMoving;
    const Axis& a = col ? h : v;
    int s, e;
    if (AxisSpan(a, movePos_, movePos_, true, s, e)) {
      // The mark shows where the line will land. Moving row 2 to row 5 puts it behind row 5,
      // moving 5 to 2 in front of row 2.
      const int at = movePos_ > moveIndex_ ? e - 1 : s;
      if (col)
        p.fillRect(QRect(at - 1, 0, 3, v.gridBoundary), mark);
      else
        p.fillRect(QRect(0, at - 1, h.gridBoundary, 3), mark);
    }
  }
}

void TZephCustomGrid::DrawLines(QPainter& p, const Axis& h, const Axis& v, int32_t col0, int32_t col1, int32_t row0,
                                int32_t row1, int x0, int y0, bool fixedH, bool fixedV) {
  if (col0 > col1 || row0 > row1) return;
  // A band reaches to its last line shown, even one shown in part.
  const int right = fixedH ? h.fixedBoundary : h.gridBoundary;
  const int bottom = fixedV ? v.fixedBoundary : v.gridBoundary;
  const bool fixedBand = fixedH || fixedV;
  // Silver lines would vanish on a silver background, so gray is used there. The resolved colours
  // are compared, so two different colour values that look the same match.
  QColor lineColor = toQColor(fixedBand ? clBlack : (toQColor(color_) == toQColor(clSilver) ? clGray : clSilver));
  const bool vert = fixedBand ? (options_ & goFixedVertLine) : (options_ & goVertLine);
  const bool horz = fixedBand ? (options_ & goFixedHorzLine) : (options_ & goHorzLine);
  if (vert) {
    int x = x0;
    for (int32_t c = col0; c <= col1 && x < right; ++c) {
      x += h.Size(c);
      // The width comes from the layout: over the scrolled columns the heading shows its vertical
      // lines only if goVertLine reserves room for them.
      const int w = h.LineAfter(c);
      if (w > 0) p.fillRect(QRect(x, y0, w, bottom - y0), lineColor);
      x += w;
    }
  }
  if (horz) {
    int y = y0;
    for (int32_t r = row0; r <= row1 && y < bottom; ++r) {
      y += v.Size(r);
      const int w = v.LineAfter(r);
      if (w > 0) p.fillRect(QRect(x0, y, right - x0, w), lineColor);
      y += w;
    }
  }
}

void TZephCustomGrid::DrawCellsRange(QPainter& p, int32_t col0, int32_t col1, int32_t row0, int32_t row1, int x0,
                                     int y0, const Axis& h, const Axis& v) {
  if (col0 > col1 || row0 > row1) return;
  const TGridRect sel = Selection();
  // Read once for the whole band; it decides whether the current cell gets gdFocused.
  const bool active = IsActiveControl();
  const QColor text = palette().color(QPalette::WindowText);
  int y = y0;
  for (int32_t r = row0; r <= row1 && y < v.extent; ++r) {
    const int rh = v.Size(r);
    int x = x0;
    for (int32_t c = col0; c <= col1 && x < h.extent; ++c) {
      const int cw = h.Size(c);
      const QRect rect(x, y, cw, rh);
      TGridDrawState state = 0;
      const bool fixed = c < fixedCols_ || r < fixedRows_;
      if (fixed) {
        state |= gdFixed;
      } else {
        if (c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom) state |= gdSelected;
        if (active && c == current_.X && r == current_.Y) state |= gdFocused;
      }
      // The editor covers the focused cell while it is wanted.
      const bool covered = (state & gdFocused) && (options_ & goEditing) && editorMode_;
      if (!covered) {
        // Each cell is drawn between save and restore, so a pen, font or clip set by a handler
        // does not reach the next cell.
        p.save();
        p.setFont(font());
        if (defaultDrawing_) {
          QColor bg = toQColor(fixed ? fixedColor_ : color_);
          QColor fg = fixed ? toQColor(clBtnText) : text;
          // The focused cell stays in normal colours within a selection, unless
          // goDrawFocusSelected or row selection is on.
          if ((state & gdSelected) &&
              (!(state & gdFocused) || (options_ & (goDrawFocusSelected | goRowSelect)))) {
            bg = toQColor(clHighlight);
            fg = toQColor(clHighlightText);
          }
          p.fillRect(rect, bg);
          p.setPen(fg);
        } else {
          // No cell background is painted here; the cell starts on the colour PaintGrid filled in,
          // fixed cells included.
          p.setPen(text);
        }
        try {
          DrawCell(c, r, rect, state);
        } catch (...) {
          // A draw-cell handler that raises loses its cell, never the paint.
        }
        p.restore();
        if (defaultDrawing_ && fixed && (options_ & goFixedVertLine) && (options_ & goFixedHorzLine)) {
          // The raised edge of a fixed cell.
          p.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), toQColor(clBtnHighlight));
          p.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), toQColor(clBtnHighlight));
          p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), toQColor(clBtnShadow));
          p.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), toQColor(clBtnShadow));
        }
        // The dotted frame goes over whatever DrawCell painted. A selected row, or an editor that
        // is always shown, does without it.
        if (defaultDrawing_ && (state & gdFocused) && !(options_ & goRowSelect) &&
            (options_ & (goEditing | goAlwaysShowEditor)) != (goEditing | goAlwaysShowEditor)) {
          QPen pen(toQColor(clWindowText));
          pen.setStyle(Qt::DotLine);
          p.save();
          p.setPen(pen);
          p.setBrush(Qt::NoBrush);
          // drawRect with a one pixel pen reaches one pixel beyond the rectangle's width and
          // height, hence the -1.
          p.drawRect(rect.adjusted(0, 0, -1, -1));
          p.restore();
        }
      }
      x += cw + h.LineAfter(c);
    }
    y += rh + v.LineAfter(r);
  }
}

// ---------------------------------------------------------------------------
// TInplaceEditor

TInplaceEditor::~TInplaceEditor() = default;

// Reads the grid's current cell, the same one LoadCellEditor has just noted as held.
void TInplaceEditor::UpdateContents() {
  if (!grid_) return;
  SetText(CutTo(grid_->GetEditText(grid_->Col(), grid_->Row()), kGridTextMax));
  SetMaxLength(grid_->GetEditLimit());
}

// Asks for hidden rather than visible, so an editor in place still counts while the grid's own
// window is not shown.
bool TInplaceEditor::Placed() const { return !const_cast<TInplaceEditor*>(this)->EditorWindow()->isHidden(); }

bool TInplaceEditor::ContainsFocus() const {
  QWidget* w = const_cast<TInplaceEditor*>(this)->EditorWindow();
  const QWidget* f = w->window()->focusWidget();
  return f && (f == w || w->isAncestorOf(f));
}

// False for an editor whose window is itself the text field; only a separate field inside it
// counts.
bool TInplaceEditor::TextFieldHasFocus() const {
  auto* self = const_cast<TInplaceEditor*>(this);
  return self->TextField() != self->EditorWindow() && IsFocusChild(self->TextField());
}

void TInplaceEditor::PlaceInPlace(const QRect& r, bool redraw) {
  // The cell is scrolled out: the editor hides but keeps its text and its cell, and can be shown
  // again later.
  if (r.isEmpty()) {
    HideInPlace();
    return;
  }
  QWidget* w = EditorWindow();
  const bool wasHidden = w->isHidden();
  w->setGeometry(r);
  if (wasHidden) w->show();
  BoundsChanged();
  if (redraw || wasHidden) w->update();
  // The editor takes the focus only from the grid itself. One that is always shown does not pull
  // it from another control.
  if (grid_ && IsFocusChild(grid_)) w->setFocus(Qt::OtherFocusReason);
}

void TInplaceEditor::HideInPlace() {
  QWidget* w = EditorWindow();
  if (w->isHidden()) return;
  // A hidden field cannot keep the focus: the grid takes it first, so Qt never
  // hands it on to the next control of the dialog.
  if (grid_ && ContainsFocus()) grid_->TakeFocusFromEditor();
  w->hide();
}

// Returns true if the text field should still handle the key. Keys that move between cells go to
// the grid, the rest stay with the field after OnKeyDown has seen them.
bool TInplaceEditor::EditorKeyDown(uint16_t& key, TShiftState shift) {
  if (!grid_) return key != 0;
  auto toGrid = [&] {
    // KeyDown raises OnKeyDown itself. The key is cleared afterwards, so the code at the end does
    // not raise it a second time.
    grid_->KeyDown(key, shift);
    key = 0;
  };
  const bool forward = grid_->Options() & goAlwaysShowEditor;
  const bool ctrl = shift & ssCtrl;
  const int s = SelStart(), e = SelEnd(), len = TextLength();
  // True with the caret at the end or all text selected. For a text of length 3, the selections
  // 3..3 and 0..3 count, 1..3 does not. leftSide is the same for the start.
  const bool rightSide = (s == 0 || e == s) && e == len;
  const bool leftSide = s == 0 && (e == 0 || e == len);
  switch (key) {
    case VK_TAB:
      if (!(shift & ssAlt)) toGrid();
      break;
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: toGrid(); break;
    case VK_END:
    case VK_RIGHT:
      // Only an editor that is always shown lets these keys leave the cell, and then with Ctrl or
      // from the edge of the text; otherwise they move the caret.
      if (forward && (ctrl || rightSide)) toGrid();
      break;
    case VK_HOME:
    case VK_LEFT:
      if (forward && (ctrl || leftSide)) toGrid();
      break;
    case VK_INSERT:
      if (shift == 0)
        toGrid();
      else if (shift == ssShift && !grid_->CanEditModify())
        key = 0;
      break;
    case VK_F2:
      if (grid_->OnKeyDown) grid_->OnKeyDown(grid_, key, shift);
      // A handler that changed the key keeps the selection as it is; the field does not get the
      // key either way.
      if (key == VK_F2) Deselect();
      key = 0;
      return false;
    case VK_DELETE:
      if (!grid_->CanEditModify()) key = 0;
      break;
    default: break;
  }
  if (key == 0) return false;
  if (grid_->OnKeyDown) grid_->OnKeyDown(grid_, key, shift);
  return key != 0;
}

bool TInplaceEditor::EditorKeyPress(char& key) {
  if (!grid_) return key != 0;
  // KeyPress and not GridKeyPress, which would open the editor and type the same character into
  // it. Enter closes the editor here and comes back as 0, unless the editor is always shown.
  grid_->KeyPress(key);
  const uint8_t c = static_cast<uint8_t>(key);
  if (c >= 32 && !grid_->CanEditAcceptKey(key)) {
    key = 0;
    QApplication::beep();
    return false;
  }
  switch (c) {
    case 0: return false;
    case 8:
    case 22:  // Ctrl+V
    case 24:  // Ctrl+X
      if (!grid_->CanEditModify()) key = 0;
      break;
    // Reached with an editor that is always shown: Enter switches between all the text selected
    // and none.
    case 13: {
      const int len = TextLength();
      if (SelStart() == 0 && SelEnd() == len)
        Deselect();
      else
        SelectAll();
      key = 0;
      break;
    }
    // Tab and Esc were dealt with on key-down; their characters must not get into the text.
    case 9:
    case 27: key = 0; break;
    default:
      if (c >= 32 && !grid_->CanEditModify()) key = 0;
      break;
  }
  return key != 0;
}

// With an interval of 400 ms, a press on the grid at 1000 and one on the editor at 1250 make a
// double click. The time is used up by the first question, so a third click does not count again.
bool TInplaceEditor::PressIsDoubleClick(int64_t timestamp) {
  const bool dbl = GridPressTime != 0 && timestamp - GridPressTime < QApplication::doubleClickInterval();
  GridPressTime = 0;
  return dbl;
}

// ---------------------------------------------------------------------------
// TZephDrawGrid

TZephDrawGrid::TZephDrawGrid(QWidget* parent) : TZephCustomGrid(parent) {}

std::string TZephDrawGrid::GetEditText(int32_t aCol, int32_t aRow) {
  std::string value;
  if (OnGetEditText) OnGetEditText(this, aCol, aRow, value);
  return value;
}

void TZephDrawGrid::SetEditText(int32_t aCol, int32_t aRow, const std::string& value) {
  // Cut to the same limit as in UpdateContents, so handlers do not get text longer than the grid
  // loads.
  const std::string v = CutTo(value, kGridTextMax);
  if (OnSetEditText) OnSetEditText(this, aCol, aRow, v);
}

std::string TZephDrawGrid::GetEditMask(int32_t aCol, int32_t aRow) {
  std::string value;
  if (OnGetEditMask) OnGetEditMask(this, aCol, aRow, value);
  return value;
}

void TZephDrawGrid::DrawCell(int32_t aCol, int32_t aRow, const QRect& rect, TGridDrawState state) {
  if (OnDrawCell) OnDrawCell(this, aCol, aRow, rect, state);
}

bool TZephDrawGrid::SelectCell(int32_t aCol, int32_t aRow) {
  bool canSelect = true;
  // Without a handler every cell can be selected. A handler that clears canSelect makes
  // MoveCurrent leave everything as it was.
  if (OnSelectCell) OnSelectCell(this, aCol, aRow, canSelect);
  return canSelect;
}

void TZephDrawGrid::ColumnMoved(int32_t fromIndex, int32_t toIndex) {
  if (OnColumnMoved) OnColumnMoved(this, fromIndex, toIndex);
}

void TZephDrawGrid::RowMoved(int32_t fromIndex, int32_t toIndex) {
  if (OnRowMoved) OnRowMoved(this, fromIndex, toIndex);
}
