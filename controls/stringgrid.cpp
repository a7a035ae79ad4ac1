/*
 * Keeps each cell's text and object in one sparse list per row, made at the row's first write, and
 * carries text between cells and the in-place editor. Row and column views hold no cell data: they
 * turn a position into a cell and call the grid. SetCells and SetObjects store first and then run
 * UpdateCell, which invalidates the cell, or notes a repaint while updates are locked, and reloads
 * an editor standing on it. Editor text passes through StoreFromEditor, which holds that reload
 * back. TZephStringsGrid also compares loaded with stored text and posts itself an event that is
 * judged on delivery.
 */
#include "stringgrid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include "cp1251.h"
#include "qtext.h"

namespace {

constexpr char kNoInsertDelete[] = "Cannot insert or delete rows from grid";

// The threshold itself still counts as small: with 512, a count of 512 gives 16-slot sections and
// 513 gives 256-slot ones.
TSPAQuantum QuantumFor(int32_t count, int32_t threshold) {
  return count > threshold ? TSPAQuantum::SPALarge : TSPAQuantum::SPASmall;
}

}  // namespace

// ---------------------------------------------------------------------------
// TZephStringGridStrings

int32_t TZephStringGridStrings::GetCount() const {
  // A row view is as long as the grid is wide, and a column view as long as the grid is high, so
  // the count follows the grid.
  if (viewIndex_ == 0) return 0;
  return viewIndex_ > 0 ? grid_->ColCount() : grid_->RowCount();
}

// The sign of viewIndex_ picks the direction. Row 2 is kept as 3 and read back as 3 - 1; column 2
// is kept as ~2 = -3 and read back as ~-3 = 2. Column 0 becomes -1, so 0 stays free for the view
// of nothing.
std::string TZephStringGridStrings::Get(int32_t index) const {
  if (viewIndex_ == 0) return std::string();
  return viewIndex_ > 0 ? grid_->GetCells(index, viewIndex_ - 1) : grid_->GetCells(~viewIndex_, index);
}

void TZephStringGridStrings::Put(int32_t index, const std::string& s) {
  if (viewIndex_ > 0)
    grid_->SetCells(index, viewIndex_ - 1, s);
  else if (viewIndex_ < 0)
    grid_->SetCells(~viewIndex_, index, s);
}

void* TZephStringGridStrings::GetObject(int32_t index) const {
  if (viewIndex_ == 0) return nullptr;
  return viewIndex_ > 0 ? grid_->GetObjects(index, viewIndex_ - 1) : grid_->GetObjects(~viewIndex_, index);
}

void TZephStringGridStrings::PutObject(int32_t index, void* object) {
  if (viewIndex_ > 0)
    grid_->SetObjects(index, viewIndex_ - 1, object);
  else if (viewIndex_ < 0)
    grid_->SetObjects(~viewIndex_, index, object);
}

// The length is fixed by the grid, so adding means filling a gap. Only the text is tested: a
// position holding just an object counts as free.
int32_t TZephStringGridStrings::Add(const std::string& s) {
  for (int32_t i = 0; i < GetCount(); ++i)
    if (Get(i).empty()) {
      Put(i, s);
      return i;
    }
  return -1;
}

void TZephStringGridStrings::Insert(int32_t, const std::string&) { throw EInvalidGridOperation(kNoInsertDelete); }

void TZephStringGridStrings::Delete(int32_t) { throw EInvalidGridOperation(kNoInsertDelete); }

void TZephStringGridStrings::Clear() {
  if (viewIndex_ > 0) {
    grid_->ClearRow(viewIndex_ - 1);
  } else if (viewIndex_ < 0) {
    // A column has one cell in each row's list, so it is emptied cell by cell. The object goes
    // first, because an empty text removes an item only when no object is left on it.
    for (int32_t i = GetCount() - 1; i >= 0; --i) {
      grid_->SetObjects(~viewIndex_, i, nullptr);
      grid_->SetCells(~viewIndex_, i, std::string());
    }
  }
}

void TZephStringGridStrings::Assign(const TStrings& source) {
  if (&source == this) return;
  // The bracket locks the grid, so the copied cells lead to one repaint at the end instead of one
  // each.
  BeginUpdate();
  try {
    // With 5 source positions and a view of 3, last is 2 and positions 0 to 2 are copied. When the
    // source is shorter, the positions past its end keep what they hold.
    const int32_t last = std::min(source.GetCount(), GetCount()) - 1;
    for (int32_t i = 0; i <= last; ++i) {
      Put(i, source.Get(i));
      PutObject(i, source.GetObject(i));
    }
  } catch (...) {
    // The bracket must close on failure too, or the grid would stay locked and only note its
    // repaints.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TZephStringGridStrings::SetUpdateState(bool updating) { grid_->SetUpdateState(updating); }

// ---------------------------------------------------------------------------
// TZephStringGrid

TZephStringGrid::TZephStringGrid(QWidget* parent) : TZephDrawGrid(parent) {
  // The section size is picked once, from the counts the base constructor has set up.
  colViews_ = std::make_unique<TSparseList>(QuantumFor(ColCount(), 512));
  rowViews_ = std::make_unique<TSparseList>(QuantumFor(RowCount(), 256));
  cellData_ = std::make_unique<TSparseList>(QuantumFor(RowCount(), 256));
}

// The sparse lists store bare pointers and don't know their types, so the views and row lists are
// deleted here, before the lists themselves go. Each callback answers 0 because any other answer
// would stop the walk and leave the remaining entries undeleted.
TZephStringGrid::~TZephStringGrid() {
  // Objects of cells belong to the form, not to the grid.
  auto freeView = [](int32_t, void* p) {
    delete static_cast<TZephStringGridStrings*>(p);
    return 0;
  };
  rowViews_->ForAll(freeView);
  colViews_->ForAll(freeView);
  cellData_->ForAll([](int32_t, void* p) {
    delete static_cast<TStringSparseList*>(p);
    return 0;
  });
}

TStringSparseList* TZephStringGrid::DataRow(int32_t aRow) const {
  return static_cast<TStringSparseList*>(cellData_->Get(aRow));
}

TStringSparseList* TZephStringGrid::EnsureDataRow(int32_t aRow) {
  TStringSparseList* row = DataRow(aRow);
  if (!row) {
    auto made = std::make_unique<TStringSparseList>(QuantumFor(ColCount(), 512));
    // Put can raise for an index out of reach. Until it succeeds `made` still owns the new list
    // and frees it; after that the entry in cellData_ is the owner.
    cellData_->Put(aRow, made.get());
    row = made.release();
  }
  return row;
}

// `index` is the place in `views`, while `viewIndex` is the signed form the view keeps. Ownership
// passes to `views` only once Put has succeeded, as in EnsureDataRow.
TZephStringGridStrings* TZephStringGrid::EnsureView(TSparseList& views, int32_t index, int32_t viewIndex) {
  auto* view = static_cast<TZephStringGridStrings*>(views.Get(index));
  if (!view) {
    auto made = std::make_unique<TZephStringGridStrings>(this, viewIndex);
    views.Put(index, made.get());
    view = made.release();
  }
  return view;
}

void TZephStringGrid::EnsureColRow(int32_t aCol, int32_t aRow) {
  EnsureView(*colViews_, aCol, ~aCol);
  EnsureView(*rowViews_, aRow, aRow + 1);
}

TZephStringGridStrings* TZephStringGrid::Rows(int32_t aRow) { return EnsureView(*rowViews_, aRow, aRow + 1); }

TZephStringGridStrings* TZephStringGrid::Cols(int32_t aCol) { return EnsureView(*colViews_, aCol, ~aCol); }

std::string TZephStringGrid::GetCells(int32_t aCol, int32_t aRow) const {
  TStringSparseList* row = DataRow(aRow);
  return row ? row->Get(aCol) : std::string();
}

// The text is stored before UpdateCell runs, so an editor reload started there reads the new
// value.
void TZephStringGrid::SetCells(int32_t aCol, int32_t aRow, const std::string& value) {
  EnsureDataRow(aRow)->Put(aCol, value);
  EnsureColRow(aCol, aRow);
  UpdateCell(aCol, aRow);
}

void* TZephStringGrid::GetObjects(int32_t aCol, int32_t aRow) const {
  TStringSparseList* row = DataRow(aRow);
  return row ? row->GetObject(aCol) : nullptr;
}

void TZephStringGrid::SetObjects(int32_t aCol, int32_t aRow, void* value) {
  EnsureDataRow(aRow)->PutObject(aCol, value);
  EnsureColRow(aCol, aRow);
  UpdateCell(aCol, aRow);
}

void TZephStringGrid::UpdateCell(int32_t aCol, int32_t aRow) {
  if (updateLocked_)
    needsRepaint_ = true;
  else
    InvalidateCell(aCol, aRow);
  // The lock delays painting only; the editor is reloaded even while updates are locked. A raised
  // editUpdateCount_ means the text came from the editor itself, and reloading would disturb it in
  // mid-typing.
  if (aCol == Col() && aRow == Row() && editUpdateCount_ == 0) ReloadCellEditor();
}

void TZephStringGrid::ClearRow(int32_t aRow) {
  // A row that was never written has no list, and none is made. An existing list is emptied but
  // stays in cellData_ for later writes.
  if (TStringSparseList* row = DataRow(aRow)) row->Clear();
  // The row shows what it now holds, and so does the editor on it.
  if (updateLocked_)
    needsRepaint_ = true;
  else
    InvalidateRow(aRow);
  // The column is not tested, since the current cell lies in the cleared row whatever its column.
  if (aRow == Row() && editUpdateCount_ == 0) ReloadCellEditor();
}

// There is one flag for the whole grid; nesting is counted in each view's BeginUpdate and
// EndUpdate. The repaint is skipped when nothing was written during the lock.
void TZephStringGrid::SetUpdateState(bool updating) {
  updateLocked_ = updating;
  if (!updating && needsRepaint_) {
    InvalidateGrid();
    needsRepaint_ = false;
  }
}

std::string TZephStringGrid::GetEditText(int32_t aCol, int32_t aRow) {
  std::string value = GetCells(aCol, aRow);
  // The handler runs before the text is returned, so the editor can show something other than the
  // stored text.
  if (OnGetEditText) OnGetEditText(this, aCol, aRow, value);
  if (OnGetDataType && CellEditor()) OnGetDataType(this, aCol, aRow, CellEditor()->AsIntegerEdit());
  return value;
}

// Cuts the text, lets `check` see it, and stores it only if it then differs from the cell. With
// "12" in the cell, a commit of "12" still calls `check` but writes nothing and does not reach the
// base class.
void TZephStringGrid::StoreFromEditor(int32_t aCol, int32_t aRow, const std::string& value,
                                      const TZephCheckSetEditEvent& check) {
  std::string v;
  bool store = false;
  {
    // The cell stores a text from the editor: no reload while the count is up.
    ++editUpdateCount_;
    // The destructor lowers the count even when `check` or SetCells raises; a count left above 0
    // would stop editor reloads for good.
    struct Restore {
      int32_t& n;
      ~Restore() { --n; }
    } restore{editUpdateCount_};
    v = CutTo(value, kGridTextMax);
    if (check) check(this, aCol, aRow, v);
    // Compared after `check`, so a change it makes to `v` decides both whether and what to store.
    store = v != GetCells(aCol, aRow);
    if (store) SetCells(aCol, aRow, v);
  }
  // Runs after the count is back down. The qualified call goes straight to the base, so it cannot
  // come back through the SetEditText overrides.
  if (store) TZephDrawGrid::SetEditText(aCol, aRow, v);
}

void TZephStringGrid::SetEditText(int32_t aCol, int32_t aRow, const std::string& value) {
  StoreFromEditor(aCol, aRow, value, OnCheckSetEditEvent);
}

void TZephStringGrid::GridCellChanged(int32_t aCol, int32_t aRow, const std::string& value) {
  StoreFromEditor(aCol, aRow, value, OnGridCellChanged);
}

void TZephStringGrid::DrawCell(int32_t aCol, int32_t aRow, const QRect& rect, TGridDrawState state) {
  if (DefaultDrawing() && Canvas()) {
    QPainter& p = *Canvas();
    const std::string text = GetCells(aCol, aRow);
    if (!text.empty()) {
      p.save();
      // The text box below is 32768 pixels each way, so only this clip keeps a long text out of
      // the neighbouring cells. Intersecting keeps any clip already set on the painter.
      p.setClipRect(rect, Qt::IntersectClip);
      // From 2 pixels right of and below the cell's top-left corner.
      p.drawText(QRect(rect.left() + 2, rect.top() + 2, 1 << 15, 1 << 15), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                 ToQString(text));
      p.restore();
    }
  }
  // Called last, so anything the base draws lies over the text.
  TZephDrawGrid::DrawCell(aCol, aRow, rect, state);
}

// Each row list holds its own entry for the column, so the move is repeated in every list that
// exists. Column views stay put: they address by position and simply read the new contents. The
// cells are in place before the base is told.
void TZephStringGrid::ColumnMoved(int32_t fromIndex, int32_t toIndex) {
  cellData_->ForAll([&](int32_t, void* p) {
    static_cast<TStringSparseList*>(p)->Move(fromIndex, toIndex);
    return 0;
  });
  InvalidateGrid();
  TZephDrawGrid::ColumnMoved(fromIndex, toIndex);
}

void TZephStringGrid::RowMoved(int32_t fromIndex, int32_t toIndex) {
  // Moving the one pointer carries the whole row, texts and objects together. Row views are not
  // moved, since they look the row up by number.
  cellData_->Move(fromIndex, toIndex);
  InvalidateGrid();
  TZephDrawGrid::RowMoved(fromIndex, toIndex);
}

// ---------------------------------------------------------------------------
// TInplaceEdit

TInplaceEdit::TInplaceEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  setFocusPolicy(Qt::ClickFocus);  // no tab stop of its own
  setMaxLength(static_cast<int>(kGridTextMax));
  hide();
  // A plain editor commits on every change of its text.
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (grid_) grid_->CommitCellEditor();
  });
}

std::string TInplaceEdit::GetText() const { return CutTo(FromQString(text()), kGridTextMax); }

void TInplaceEdit::SetText(const std::string& s) { setText(ToQString(CutTo(s, kGridTextMax))); }

void TInplaceEdit::Deselect() {
  deselect();
  // Dropping the selection leaves the caret where it was, so it is moved to the end separately.
  end(false);
}

void TInplaceEdit::SetMaxLength(int n) { setMaxLength(n <= 0 ? static_cast<int>(kGridTextMax) : n); }

// QLineEdit answers -1 for both ends when nothing is selected. The caret stands in, so with the
// caret at 2 and no selection SelStart and SelEnd are both 2.
int TInplaceEdit::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

int TInplaceEdit::SelEnd() const { return hasSelectedText() ? selectionEnd() : cursorPosition(); }

void TInplaceEdit::TypeChar(char c) {
  // Handlers run by EditorKeyPress may delete this editor; the guarded pointer turns null then,
  // and no member may be touched.
  QPointer<TInplaceEdit> self(this);
  if (!EditorKeyPress(c) || !self) return;
  if (c == 8)
    backspace();
  else
    insert(ToQString(std::string_view(&c, 1)));
}

// Qt uses Tab to move the focus before keyPressEvent is reached, so the key has to be caught here.
// With Ctrl or Alt held it is left to the line edit.
bool TInplaceEdit::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress && grid_) {
    auto* ke = static_cast<QKeyEvent*>(e);
    const bool tab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
    if (tab && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      // Tab belongs to the grid when it takes tabs, else it leaves the grid.
      if (grid_->Options() & goTabs)
        keyPressEvent(ke);
      else
        grid_->FocusNeighbour(ke->key() == Qt::Key_Tab && !(ke->modifiers() & Qt::ShiftModifier));
      return true;
    }
  }
  return QLineEdit::event(e);
}

// The key passes through a key-down stage and a character stage, and the line edit gets only what
// ResidualKeyEvent leaves of it. Either stage may delete the editor, hence the checks of `self`.
void TInplaceEdit::keyPressEvent(QKeyEvent* e) {
  if (!grid_) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  QPointer<TInplaceEdit> self(this);
  const bool backtab = e->key() == Qt::Key_Backtab;
  const TKeyStageResult r = RunKeyStages(
      *e,
      [&](uint16_t& key, TShiftState shift) {
        // Qt reports Shift+Tab as a key of its own, so Shift is added to the state to let handlers
        // see it as Tab with Shift.
        if (key != 0) EditorKeyDown(key, backtab ? (shift | ssShift) : shift);
      },
      [&](char& c) {
        if (self) EditorKeyPress(c);
      });
  if (!self) return;
  if (auto residual = ResidualKeyEvent(*e, r)) QLineEdit::keyPressEvent(residual.get());
  // Never let a key go on to the dialog: Enter would press its default button
  // and Esc would close it.
  e->accept();
}

void TInplaceEdit::keyReleaseEvent(QKeyEvent* e) {
  if (grid_) {
    uint16_t key = VirtualKeyFromQt(*e);
    grid_->KeyUp(key, ShiftStateFromQt(e->modifiers()));
  }
  QLineEdit::keyReleaseEvent(e);
}

void TInplaceEdit::mousePressEvent(QMouseEvent* e) {
  // A press that PressIsDoubleClick accepts is run as a double click for both the line edit and
  // the grid, and the plain press handling is skipped.
  if (e->button() == Qt::LeftButton && PressIsDoubleClick(static_cast<int64_t>(e->timestamp()))) {
    QLineEdit::mouseDoubleClickEvent(e);
    if (grid_) grid_->DblClick();
    return;
  }
  QLineEdit::mousePressEvent(e);
}

void TInplaceEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  GridPressTime = 0;
  QLineEdit::mouseDoubleClickEvent(e);
  if (grid_ && e->button() == Qt::LeftButton) grid_->DblClick();
}

void TInplaceEdit::wheelEvent(QWheelEvent* e) {
  if (!grid_) {
    QLineEdit::wheelEvent(e);
    return;
  }
  // The wheel scrolls the grid even when the pointer is over the editor. mapTo needs the viewport
  // to be an ancestor of this widget, which CreateEditor ensures.
  grid_->MouseWheel(ShiftStateFromQt(e->modifiers(), e->buttons()), e->angleDelta().y(),
                    mapTo(grid_->viewport(), e->position().toPoint()));
  // An accepted event does not travel on to the parent, where it would be handled a second time.
  e->accept();
}

// ---------------------------------------------------------------------------
// TStringGrid

TStringGrid::TStringGrid(QWidget* parent) : TZephStringGrid(parent) {}

TInplaceEditor* TStringGrid::CreateEditor() {
  auto* edit = new TInplaceEdit(viewport());
  edit->setFont(EditorFont());
  return edit;
}

// ---------------------------------------------------------------------------
// TZephStringsGrid

QEvent::Type TZephStringsGrid::EndCellEditingEventType() {
  // 0x400 + 404 is 1428, which lies in Qt's user range, but it is only a wish: Qt hands out
  // another number if that one is taken. Compare with this function's answer, not with 1428. The
  // static keeps the registration to a single call.
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType(0x400 + 404));
  return type;
}

namespace {
// WM_ENDCELLEDITING: the cell whose editing ended with a changed text.
class TEndCellEditingMessage : public QEvent {
 public:
  TEndCellEditingMessage(int32_t col, int32_t row)
      : QEvent(TZephStringsGrid::EndCellEditingEventType()), Col(col), Row(row) {}
  const int32_t Col, Row;
};
}  // namespace

TZephStringsGrid::TZephStringsGrid(QWidget* parent) : TStringGrid(parent), band_(new TCaptionBand(this)) {
  band_->OnFrameChanged = [this] { ApplyBand(); };
}

const std::string& TZephStringsGrid::Caption() const { return band_->Text(); }
void TZephStringsGrid::SetCaption(const std::string& s) { band_->SetText(s); }
TColor TZephStringsGrid::CaptionColor() const { return band_->CaptionColor(); }
void TZephStringsGrid::SetCaptionColor(TColor c) { band_->SetCaptionColor(c); }
TColor TZephStringsGrid::CaptionTextColor() const { return band_->CaptionTextColor(); }
void TZephStringsGrid::SetCaptionTextColor(TColor c) { band_->SetCaptionTextColor(c); }
TZephComponentOptions TZephStringsGrid::ExOptions() const { return band_->Options(); }

void TZephStringsGrid::SetExOptions(TZephComponentOptions o) {
  band_->SetOptions(o);
  ApplyBand();
}

void TZephStringsGrid::UpdateCaptionFrame() {
  band_->UpdateCaptionFrame();
  ApplyBand();
}

void TZephStringsGrid::SetBorderStyle(TGridBorderStyle value) {
  TStringGrid::SetBorderStyle(value);
  ApplyBand();
}

// Works everything out from the current options and border style, so it can be called again after
// any change to either.
void TZephStringsGrid::ApplyBand() {
  // A scroll area lays its frame and viewport out itself: the band's
  // non-client part becomes viewport margins, and the sunken edge is painted here.
  const QMargins nc = CaptionNonClientMargins(ExOptions());
  if (nc.isNull()) {
    setFrameStyle(BorderStyle() == bsSingle ? (QFrame::WinPanel | QFrame::Sunken) : QFrame::NoFrame);
    setViewportMargins(QMargins());
  } else {
    // The frame is switched off because event() paints the sunken edge itself, and two edges would
    // show otherwise.
    setFrameStyle(QFrame::NoFrame);
    const int edge = BorderStyle() == bsSingle ? metrics::CXEdge : 0;
    // The edge width is added on each side to leave room for that painted border: margins of 3,
    // 20, 3, 3 with an edge of 2 become 5, 22, 5, 5.
    setViewportMargins(nc + QMargins(edge, edge, edge, edge));
  }
  update();
}

std::string TZephStringsGrid::GetEditText(int32_t aCol, int32_t aRow) {
  std::string value = TStringGrid::GetEditText(aCol, aRow);
  // Remembers the text as shown, after any handler has changed it. It is cut to the same limit as
  // stored texts, so a long text does not look edited merely for its length.
  loadedText_ = CutTo(value, kGridTextMax);
  return value;
}

void TZephStringsGrid::SetEditText(int32_t aCol, int32_t aRow, const std::string& value) {
  TStringGrid::SetEditText(aCol, aRow, value);
  // The test is against the loaded text, not the last commit. Loaded "ab" and typed to "abc", the
  // commit on closing stores nothing new but still posts; typed back to "ab", it posts nothing. Qt
  // owns the posted event and deletes it.
  if (loadedText_ != GetCells(aCol, aRow))
    QCoreApplication::postEvent(this, new TEndCellEditingMessage(aCol, aRow));
}

bool TZephStringsGrid::event(QEvent* e) {
  if (e->type() == EndCellEditingEventType()) {
    // Posted while typing, it arrives with the editor still open and is
    // dropped; the one posted as the editor closes fires the event.
    if (!EditorMode() && OnEndCellEditing) {
      auto* ee = static_cast<TEndCellEditingMessage*>(e);
      int width = DefaultColWidth(), height = DefaultRowHeight();
      OnEndCellEditing(this, ee->Col, ee->Row, width, height);
    }
    return true;
  }
  const bool result = TStringGrid::event(e);
  // This concerns the grid's own area around the viewport; the viewport's painting arrives in
  // paintEvent. The border is drawn after the base has painted, just inside the band's margins.
  if (e->type() == QEvent::Paint && BorderStyle() == bsSingle && !(ExOptions() & ocNoCaption)) {
    QPainter p(this);
    QRect r = rect().marginsRemoved(CaptionNonClientMargins(ExOptions()));
    DrawBorder(p, r, fsLowered, sdAll, TFrameColors());
  }
  return result;
}

void TZephStringsGrid::paintEvent(QPaintEvent* e) {
  TStringGrid::paintEvent(e);
  try {
    // Runs after the cells are painted, so the handler draws on top of them.
    if (OnPaint) OnPaint(this);
  } catch (...) {
    // Painting never raises.
  }
}

void TZephStringsGrid::moveEvent(QMoveEvent* e) {
  TStringGrid::moveEvent(e);
  // The outer frame and the viewport are separate widgets, so each needs its own update.
  update();
  viewport()->update();
}

void TZephStringsGrid::changeEvent(QEvent* e) {
  TStringGrid::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) {
    update();
    viewport()->update();
  }
}
