// The grid engine: cells addressed by column and row from 0, fixed rows at the
// top and fixed columns at the left, one persistent in-place editor and an
// edit cycle whose event order the forms rely on (commit the old cell before
// the new one is loaded, a veto through OnSelectCell, a change notification on
// every change of the editor's text).
//
// Geometry: every line (column or row) has a size plus, behind it, a grid line
// of GridLineWidth pixels when its kind of line is switched on (fixed lines by
// goFixedVertLine / goFixedHorzLine, the others by goVertLine / goHorzLine).
// Fixed lines never scroll; the scrolled part starts at LeftCol / TopRow.
// Scroll positions are in cells. Client coordinates are the viewport's.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "controlbase.h"

class QPainter;
class TIntegerEdit;
class TZephCustomGrid;

// "Grid index out of range", "Too many rows or columns deleted", "Grid too large for operation", ...
class EInvalidGridOperation : public std::runtime_error {
 public:
  explicit EInvalidGridOperation(const std::string& message) : std::runtime_error(message) {}
};

// Options, a set of these bits in their classic order.
enum TGridOption : uint16_t {
  goFixedVertLine = 1 << 0,
  goFixedHorzLine = 1 << 1,
  goVertLine = 1 << 2,
  goHorzLine = 1 << 3,
  goRangeSelect = 1 << 4,
  goDrawFocusSelected = 1 << 5,
  goRowSizing = 1 << 6,
  goColSizing = 1 << 7,
  goRowMoving = 1 << 8,
  goColMoving = 1 << 9,
  goEditing = 1 << 10,
  goTabs = 1 << 11,
  goRowSelect = 1 << 12,
  goAlwaysShowEditor = 1 << 13,
  goThumbTracking = 1 << 14,
};
using TGridOptions = uint16_t;
constexpr TGridOptions kDefaultGridOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

// TGridDrawState: a set of these bits.
enum TGridDrawStateBit : uint8_t { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = uint8_t;

enum TGridState : uint8_t { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TGridBorderStyle : uint8_t { bsNone, bsSingle };

struct TGridCoord {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TGridCoord&) const = default;
};

// A block of cells, corners included.
struct TGridRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

// Texts between the grid and its editor are at most this long.
constexpr size_t kGridTextMax = 255;

// The grid's events (sender first; answers by reference).
using TDrawCellEvent =
    std::function<void(QObject* Sender, int32_t ACol, int32_t ARow, const QRect& Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(QObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect)>;
using TMovedEvent = std::function<void(QObject* Sender, int32_t FromIndex, int32_t ToIndex)>;
using TGetEditEvent = std::function<void(QObject* Sender, int32_t ACol, int32_t ARow, std::string& Value)>;
// Value: at most 255 characters, read only.
using TZephSetEditEvent = std::function<void(QObject* Sender, int32_t ACol, int32_t ARow, const std::string& Value)>;
using TGetDataType = std::function<void(QWidget* ASender, int32_t ACol, int32_t ARow, TIntegerEdit* AInplaceEdit)>;
// Value: at most 255 characters; the handler may change it.
using TZephCheckSetEditEvent = std::function<void(QObject* Sender, int32_t ACol, int32_t ARow, std::string& Value)>;
using TMouseWheelUpDownEvent = std::function<void(QObject* Sender, TShiftState Shift, QPoint MousePos, bool& Handled)>;

// What the grid needs of its in-place editor; the editor's window is a child
// of the grid's viewport. TIntegerEdit and the plain line editor implement it.
class TInplaceEditor {
 public:
  virtual ~TInplaceEditor();

  // The editor's window and the field that takes the typing (the same widget
  // for a plain editor).
  virtual QWidget* EditorWindow() = 0;
  virtual QWidget* TextField() = 0;

  void AttachGrid(TZephCustomGrid* grid) { grid_ = grid; }
  TZephCustomGrid* Grid() const { return grid_; }

  // Loads the grid's text for its current cell (cut to 255) and the edit limit.
  virtual void UpdateContents();
  // The text field's text, cut to 255 characters.
  virtual std::string GetText() const = 0;
  virtual void SetText(const std::string& s) = 0;
  virtual void SelectAll() = 0;
  // Caret to the end of the text, nothing selected.
  virtual void Deselect() = 0;
  virtual int GetMaxLength() const = 0;
  virtual void SetMaxLength(int n) = 0;
  virtual void SetEditorFont(const QFont& f) = 0;
  // Hands a character typed on the grid to the text field as typed input.
  virtual void TypeChar(char c) = 0;
  // The editor as the string grid's event hands it out; null for a plain editor.
  virtual TIntegerEdit* AsIntegerEdit() { return nullptr; }

  // Placement: move and repaint; move and repaint only when it was hidden; hide.
  // An empty rectangle hides the editor.
  void MoveInPlace(const QRect& r) { PlaceInPlace(r, true); }
  void UpdateInPlace(const QRect& r) { PlaceInPlace(r, false); }
  void HideInPlace();
  bool Placed() const;

  // The message time of the last left-button press on the grid; 0 once used.
  int64_t GridPressTime = 0;

  bool ContainsFocus() const;
  // Whether the focus is in the text field proper rather than the editor's window.
  bool TextFieldHasFocus() const;

 protected:
  // Runs after every move of the editor.
  virtual void BoundsChanged() {}
  void PlaceInPlace(const QRect& r, bool redraw);

  // The key rules every in-place editor shares. EditorKeyDown answers false
  // when it consumed the key (key set to 0); otherwise the grid's OnKeyDown has
  // fired and the key goes on to the editor's own handling.
  bool EditorKeyDown(uint16_t& key, TShiftState shift);
  // Answers false when the character was consumed.
  bool EditorKeyPress(char& key);
  // Selection of the text field as (start, end) and its text length.
  virtual int SelStart() const = 0;
  virtual int SelEnd() const = 0;
  virtual int TextLength() const = 0;
  // A left press on the editor's window: a double click when it follows the
  // grid's press within the double-click time.
  bool PressIsDoubleClick(int64_t timestamp);

  TZephCustomGrid* grid_ = nullptr;
};

class TZephCustomGrid : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TZephCustomGrid(QWidget* parent = nullptr);
  ~TZephCustomGrid() override;
  TZephCustomGrid(const TZephCustomGrid&) = delete;
  TZephCustomGrid& operator=(const TZephCustomGrid&) = delete;

  // ---- counts and sizes
  int32_t ColCount() const { return colCount_; }
  void SetColCount(int32_t value);
  int32_t RowCount() const { return rowCount_; }
  // Nothing when equal; 0 or less counts as 1; FixedRows follows below the count.
  void SetRowCount(int32_t value);
  int32_t FixedCols() const { return fixedCols_; }
  void SetFixedCols(int32_t value);
  int32_t FixedRows() const { return fixedRows_; }
  void SetFixedRows(int32_t value);
  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int value);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int value);
  // Outside the counts the default size is answered.
  int ColWidths(int32_t index) const;
  void SetColWidths(int32_t index, int value);
  int RowHeights(int32_t index) const;
  void SetRowHeights(int32_t index, int value);
  int GridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int value);

  // ---- look and behaviour
  TGridOptions Options() const { return options_; }
  // goRowSelect clears goAlwaysShowEditor.
  void SetOptions(TGridOptions value);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value);
  TGridBorderStyle BorderStyle() const { return borderStyle_; }
  virtual void SetBorderStyle(TGridBorderStyle value);
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool value);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  bool TabStop() const;
  void SetTabStop(bool value);

  // ---- current cell, selection and scrolling
  int32_t Col() const { return current_.X; }
  int32_t Row() const { return current_.Y; }
  // Makes (value, Row) current through the cell change with its editor cycle.
  void SetCol(int32_t value);
  void SetRow(int32_t value);
  int32_t LeftCol() const { return topLeft_.X; }
  int32_t TopRow() const { return topLeft_.Y; }
  void SetLeftCol(int32_t value);
  // Kept inside the non-fixed rows.
  void SetTopRow(int32_t value);
  TGridRect Selection() const;
  void SetSelection(const TGridRect& value);
  // Whole non-fixed columns (rows) visible from LeftCol (TopRow); at least 1.
  int32_t VisibleColCount() const;
  int32_t VisibleRowCount() const;
  int32_t GetVisibleRowCount() const { return VisibleRowCount(); }
  TGridState GridState() const { return gridState_; }

  // ---- hit testing
  // The cell under a client point, (-1, -1) outside the cells.
  TGridCoord MouseCoord(int x, int y) const;
  // The cell's client rectangle (without its lines), cut where the grid ends;
  // empty when the cell is not visible.
  QRect CellRect(int32_t aCol, int32_t aRow) const;

  // ---- the edit cycle
  TInplaceEditor* CellEditor() const { return cellEditor_; }
  int32_t EditorCol() const { return editorCol_; }
  int32_t EditorRow() const { return editorRow_; }
  bool EditorMode() const { return editorMode_; }
  // True shows the editor with the caret at the end and nothing selected.
  void SetEditorMode(bool value);
  bool CanShowEditor() const;
  void UpdateCellEditor();
  void LoadCellEditor();
  // Commits, then detaches and hides the editor even when the commit raised.
  void CloseCellEditor();
  void CommitCellEditor();
  void ShowCellEditor();
  void HideCellEditor();
  // Loads the current cell again without committing.
  void ReloadCellEditor();
  // The can-modify flag, set at every load from the editor's maximum length.
  bool CanEditModify() const { return canEditModify_; }
  virtual bool CanGridAcceptKey(uint16_t key, TShiftState shift) const;
  virtual bool CanEditAcceptKey(char key) const;

  // The text to load into the editor; the base answers "".
  virtual std::string GetEditText(int32_t aCol, int32_t aRow);
  // Commit of the editor's text; the base does nothing.
  virtual void SetEditText(int32_t aCol, int32_t aRow, const std::string& value);
  // The editor's text changed; the base does nothing.
  virtual void GridCellChanged(int32_t aCol, int32_t aRow, const std::string& value);
  // Nothing asks for a mask.
  virtual std::string GetEditMask(int32_t aCol, int32_t aRow);
  // The editor's maximum length; 0: no limit.
  virtual int GetEditLimit();

  // ---- what the editor forwards
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  virtual void DblClick();
  virtual void Click();
  // Turns the wheel by `angleDelta` (1/8 degrees); every 120 accumulated is one step.
  bool MouseWheel(TShiftState shift, int angleDelta, QPoint pos);
  // Moves the focus to the control before or after the grid in the tab order.
  void FocusNeighbour(bool forward);
  // The editor hands the focus back before it hides (a hidden field cannot keep it).
  void TakeFocusFromEditor();

  // The grid's font as its editor takes it (the cells' font, wherever it came from).
  QFont EditorFont() const;

  // The painter of the current paint, for draw-cell handlers; null outside painting.
  QPainter* Canvas() const { return canvas_; }

  // ---- events of the control
  TNotifyEvent OnClick, OnDblClick, OnEnter, OnExit, OnTopLeftChanged;
  TKeyEvent OnKeyDown, OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelUpDownEvent OnMouseWheelDown, OnMouseWheelUp;

  // The period of the selection timer, in milliseconds.
  static constexpr int kSelectionTimerMs = 60;
  bool SelectionTimerActive() const { return timer_.isActive(); }

 protected:
  // Paints one cell; the base paints nothing.
  virtual void DrawCell(int32_t aCol, int32_t aRow, const QRect& rect, TGridDrawState state);
  // Asked before a cell becomes current; the base agrees.
  virtual bool SelectCell(int32_t aCol, int32_t aRow);
  virtual TInplaceEditor* CreateEditor();
  virtual void TopLeftChanged();
  virtual void ColumnMoved(int32_t fromIndex, int32_t toIndex);
  virtual void RowMoved(int32_t fromIndex, int32_t toIndex);
  virtual bool BeginColumnDrag(int32_t& origin, int32_t& destination, QPoint mousePt);
  virtual bool EndColumnDrag(int32_t& origin, int32_t& destination, QPoint mousePt);
  virtual bool BeginRowDrag(int32_t& origin, int32_t& destination, QPoint mousePt);
  virtual bool EndRowDrag(int32_t& origin, int32_t& destination, QPoint mousePt);
  // After the counts changed.
  virtual void SizeChanged(int32_t oldColCount, int32_t oldRowCount);
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();
  virtual bool DoMouseWheelDown(TShiftState shift, QPoint pos);
  virtual bool DoMouseWheelUp(TShiftState shift, QPoint pos);

  void MoveColumn(int32_t fromIndex, int32_t toIndex);
  void MoveRow(int32_t fromIndex, int32_t toIndex);
  void InvalidateCell(int32_t aCol, int32_t aRow);
  void InvalidateRow(int32_t aRow);
  void InvalidateCol(int32_t aCol);
  void InvalidateGrid();
  // Whether the grid is its window's focused control (or holds it in its editor).
  bool IsActiveControl() const;

  // Qt
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  void changeEvent(QEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Axis;  // one axis of the current layout
  Axis HorzAxis() const;
  Axis VertAxis() const;
  // Fills in the boundaries of an axis whose sizes, lines and counts are set.
  static void MeasureAxis(Axis& a);
  // The screen span [start, end) of lines first..last on an axis; false when none shows.
  static bool AxisSpan(const Axis& a, int32_t first, int32_t last, bool withLines, int& start, int& end);
  static int32_t AxisCellAt(const Axis& a, int pos);
  // The first line that shows `last` as the last whole line (at least the fixed count).
  static int32_t AxisMaxFirst(const Axis& a, int32_t last);
  QRect BlockRect(const TGridRect& r, bool withLines) const;
  void InvalidateBlock(const TGridRect& r);
  // The client area's size; before the grid is first shown, the size it will have.
  QSize ClientSize() const;
  int32_t MaxTopRow() const;
  int32_t MaxLeftCol() const;

  void ChangeSize(int32_t newColCount, int32_t newRowCount);
  static void CheckExtents(int32_t oldCount, int32_t newCount);
  void Initialize();
  void MoveCurrent(int32_t aCol, int32_t aRow, bool moveAnchor, bool show);
  // The keyboard and SetCol/SetRow cell change: MoveCurrent, UpdateCellEditor, Click.
  void FocusCell(int32_t aCol, int32_t aRow, bool moveAnchor);
  void MoveAnchor(const TGridCoord& newAnchor);
  void ClampInView(const TGridCoord& coord);
  void MoveTopLeft(int32_t aLeft, int32_t aTop);
  void SelectionMoved(const TGridRect& oldSel);
  void UpdateScrollBars();
  void ScrollBarMoved();
  void CancelMode();
  void StartTimer();
  void StopTimer();
  void TimedScroll();
  void CalcSizingState(int x, int y, TGridState& state, int32_t& index, int& sizingPos, int& sizingOfs) const;
  void MoveAndScroll(int mouse, bool horizontal);
  void UpdateMovePos(int mouse, bool horizontal);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y, bool isDouble, int64_t timestamp);
  void PaintGrid(QPainter& p);
  void DrawLines(QPainter& p, const Axis& h, const Axis& v, int32_t col0, int32_t col1, int32_t row0, int32_t row1,
                 int x0, int y0, bool fixedH, bool fixedV);
  void DrawCellsRange(QPainter& p, int32_t col0, int32_t col1, int32_t row0, int32_t row1, int x0, int y0,
                      const Axis& h, const Axis& v);
  void WatchEditor();
  // The focus left the grid and its editor for another control.
  void FocusLeftGrid();
  bool OwnsWidget(const QWidget* w) const;
  void GridKeyPress(char& key);
  void SetScrollValues();

  // layout
  int32_t colCount_ = 5;
  int32_t rowCount_ = 5;
  int32_t fixedCols_ = 1;
  int32_t fixedRows_ = 1;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  std::vector<int> colWidths_;   // one per column
  std::vector<int> rowHeights_;  // one per row
  int gridLineWidth_ = 1;
  TGridOptions options_ = kDefaultGridOptions;
  TScrollStyle scrollBars_ = ssBoth;
  TGridBorderStyle borderStyle_ = bsSingle;
  bool defaultDrawing_ = true;
  TColor fixedColor_ = clBtnFace;
  TColor color_ = clWindow;

  // cells
  TGridCoord current_;  // the current cell
  TGridCoord anchor_;   // the other corner of the selection
  TGridCoord topLeft_;  // first scrolled column and row

  // editor
  TInplaceEditor* cellEditor_ = nullptr;  // owned through its window (child of the viewport)
  int32_t editorCol_ = -1;                // the cell whose text the editor holds
  int32_t editorRow_ = -1;
  bool editorMode_ = false;               // the editor is wanted
  bool canEditModify_ = true;
  bool focusFromEditorWindow_ = false;    // the next focus-in comes from the editor's own window
  bool inside_ = false;                   // the focus is in the grid or its editor (OnEnter/OnExit)
  bool mouseFocusPending_ = false;        // a click gave the focus; its press loads the editor

  // mouse modes
  TGridState gridState_ = gsNormal;
  int32_t sizingIndex_ = 0;
  int sizingPos_ = 0;
  int sizingOfs_ = 0;
  int32_t moveIndex_ = 0;
  int32_t movePos_ = 0;
  bool moveDrawn_ = false;
  QPoint lastMouse_;  // last mouse position seen, for the timer
  QBasicTimer timer_;

  int wheelAccum_ = 0;  // angle delta not yet turned into steps
  bool settingScroll_ = false;
  QPainter* canvas_ = nullptr;
};

// The owner-drawn grid with the design-time events.
class TZephDrawGrid : public TZephCustomGrid {
  Q_OBJECT
 public:
  explicit TZephDrawGrid(QWidget* parent = nullptr);

  std::string GetEditText(int32_t aCol, int32_t aRow) override;
  // Cuts the value to 255 characters and fires OnSetEditText.
  void SetEditText(int32_t aCol, int32_t aRow, const std::string& value) override;
  std::string GetEditMask(int32_t aCol, int32_t aRow) override;

  TDrawCellEvent OnDrawCell;
  TSelectCellEvent OnSelectCell;
  TMovedEvent OnColumnMoved, OnRowMoved;
  TGetEditEvent OnGetEditText;
  TGetEditEvent OnGetEditMask;  // never fires: nothing asks for a mask
  TZephSetEditEvent OnSetEditText;
  // Fired by the string grid only.
  TGetDataType OnGetDataType;
  TZephCheckSetEditEvent OnCheckSetEditEvent;
  TZephCheckSetEditEvent OnGridCellChanged;

 protected:
  void DrawCell(int32_t aCol, int32_t aRow, const QRect& rect, TGridDrawState state) override;
  bool SelectCell(int32_t aCol, int32_t aRow) override;
  void ColumnMoved(int32_t fromIndex, int32_t toIndex) override;
  void RowMoved(int32_t fromIndex, int32_t toIndex) override;
};
