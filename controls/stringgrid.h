// Grids that hold a text and an object per cell, in sparse storage, with each
// row and each column offered as a list of strings:
//  - TZephStringGrid: the training dialog's answer grid; its TIntegerEdit
//    editor reports every change (OnGridCellChanged), every load
//    (OnGetDataType) and every commit (OnCheckSetEditEvent);
//  - TStringGrid: the same grid with a plain line editor that commits on every
//    change of its text (the word grid, the results table, the editor's list);
//  - TZephStringsGrid: a TStringGrid with a title band, a paint notification
//    and the end-of-editing notification.
#pragma once

#include <QEvent>
#include <QLineEdit>
#include <memory>

#include "captioned.h"
#include "grid.h"
#include "sparse.h"
#include "tstrings.h"

class TCaptionBand;
class TZephStringGrid;

// A row or a column of a string grid as a list of strings.
class TZephStringGridStrings : public TStrings {
 public:
  // index > 0: row index - 1; index < 0: column ~index; 0: a view of nothing.
  TZephStringGridStrings(TZephStringGrid* grid, int32_t index) : grid_(grid), viewIndex_(index) {}

  int32_t GetCount() const override;
  std::string Get(int32_t index) const override;
  void Put(int32_t index, const std::string& s) override;
  void* GetObject(int32_t index) const override;
  void PutObject(int32_t index, void* object) override;
  // Stores `s` in the first position whose text is empty; -1 when none is.
  int32_t Add(const std::string& s) override;
  // Refused: "Cannot insert or delete rows from grid".
  void Insert(int32_t index, const std::string& s) override;
  void Delete(int32_t index) override;
  void Clear() override;
  // Copies text and object of the positions both lists have.
  void Assign(const TStrings& source) override;

  int32_t ViewIndex() const { return viewIndex_; }

 protected:
  void SetUpdateState(bool updating) override;

 private:
  TZephStringGrid* grid_;
  int32_t viewIndex_;
};

class TZephStringGrid : public TZephDrawGrid {
  Q_OBJECT
 public:
  explicit TZephStringGrid(QWidget* parent = nullptr);
  ~TZephStringGrid() override;

  // "" when the row or the cell holds nothing; makes nothing.
  std::string GetCells(int32_t aCol, int32_t aRow) const;
  // An empty text with no object removes the cell. Reloads the editor when the
  // cell is current and the text did not come from the editor.
  void SetCells(int32_t aCol, int32_t aRow, const std::string& value);
  void* GetObjects(int32_t aCol, int32_t aRow) const;
  void SetObjects(int32_t aCol, int32_t aRow, void* value);
  // The views, made on first use and kept until the grid goes.
  TZephStringGridStrings* Rows(int32_t aRow);
  TZephStringGridStrings* Cols(int32_t aCol);

  std::string GetEditText(int32_t aCol, int32_t aRow) override;
  void SetEditText(int32_t aCol, int32_t aRow, const std::string& value) override;
  void GridCellChanged(int32_t aCol, int32_t aRow, const std::string& value) override;

  // Above 0 while the grid stores a text that came from its editor.
  int32_t EditUpdateCount() const { return editUpdateCount_; }

 protected:
  void DrawCell(int32_t aCol, int32_t aRow, const QRect& rect, TGridDrawState state) override;
  void ColumnMoved(int32_t fromIndex, int32_t toIndex) override;
  void RowMoved(int32_t fromIndex, int32_t toIndex) override;

 private:
  friend class TZephStringGridStrings;
  TStringSparseList* DataRow(int32_t aRow) const;
  TStringSparseList* EnsureDataRow(int32_t aRow);
  TZephStringGridStrings* EnsureView(TSparseList& views, int32_t index, int32_t viewIndex);
  void EnsureColRow(int32_t aCol, int32_t aRow);
  // Repaint (or note it while locked) and reload the editor on the current cell.
  void UpdateCell(int32_t aCol, int32_t aRow);
  void SetUpdateState(bool updating);
  void ClearRow(int32_t aRow);
  // The commit steps shared by SetEditText and GridCellChanged.
  void StoreFromEditor(int32_t aCol, int32_t aRow, const std::string& value, const TZephCheckSetEditEvent& check);

  std::unique_ptr<TSparseList> cellData_;  // by row: TStringSparseList* of that row's cells (owned)
  std::unique_ptr<TSparseList> rowViews_;  // by row: TZephStringGridStrings* (owned)
  std::unique_ptr<TSparseList> colViews_;  // by column: TZephStringGridStrings* (owned)
  bool updateLocked_ = false;
  bool needsRepaint_ = false;
  int32_t editUpdateCount_ = 0;
};

// The plain in-place editor: a borderless line edit whose every change commits.
class TInplaceEdit : public QLineEdit, public TInplaceEditor {
  Q_OBJECT
 public:
  explicit TInplaceEdit(QWidget* parent);

  QWidget* EditorWindow() override { return this; }
  QWidget* TextField() override { return this; }
  std::string GetText() const override;
  void SetText(const std::string& s) override;
  void SelectAll() override { selectAll(); }
  void Deselect() override;
  int GetMaxLength() const override { return maxLength(); }
  // 0 means no limit, which a line edit spells 255 here.
  void SetMaxLength(int n) override;
  void SetEditorFont(const QFont& f) override { setFont(f); }
  void TypeChar(char c) override;

 protected:
  int SelStart() const override;
  int SelEnd() const override;
  int TextLength() const override { return static_cast<int>(text().size()); }

  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
};

// The standard string grid: cells, views and the plain editor.
class TStringGrid : public TZephStringGrid {
  Q_OBJECT
 public:
  explicit TStringGrid(QWidget* parent = nullptr);

 protected:
  TInplaceEditor* CreateEditor() override;
};

using TEndCellEditingEvent = std::function<void(QObject* Sender, int32_t ACol, int32_t ARow, int& CellWidth, int& CellHeight)>;

// The string grid with a title band. After an edit that changed the cell's
// text it posts itself WM_ENDCELLEDITING, which fires OnEndCellEditing once the
// editor has closed.
class TZephStringsGrid : public TStringGrid {
  Q_OBJECT
 public:
  explicit TZephStringsGrid(QWidget* parent = nullptr);

  // The band text, cp1251.
  const std::string& Caption() const;
  void SetCaption(const std::string& s);
  TColor CaptionColor() const;
  void SetCaptionColor(TColor c);
  TColor CaptionTextColor() const;
  void SetCaptionTextColor(TColor c);
  TZephComponentOptions ExOptions() const;
  void SetExOptions(TZephComponentOptions o);
  TCaptionBand* Band() const { return band_; }
  void UpdateCaptionFrame();

  void SetBorderStyle(TGridBorderStyle value) override;

  std::string GetEditText(int32_t aCol, int32_t aRow) override;
  void SetEditText(int32_t aCol, int32_t aRow, const std::string& value) override;

  TNotifyEvent OnPaint;
  TEndCellEditingEvent OnEndCellEditing;

  // The posted end-of-editing event (WM_USER + 404 on the original platform).
  static QEvent::Type EndCellEditingEventType();

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  // With a band, the grid's own sunken edge moves inside the band's frame.
  void ApplyBand();

  TCaptionBand* band_;
  std::string loadedText_;  // what the editor was last loaded with (at most 255)
};
