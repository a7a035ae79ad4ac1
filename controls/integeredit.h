// The grid's in-place editor: a list combo (plain edit, pick list or
// calculator, chosen per cell through SetEditorKind) tied to its grid. Every
// change of its text reaches the grid's GridCellChanged; the keys and mouse
// actions the grid needs are passed on to it.
#pragma once

#include "grid.h"
#include "listcombo.h"

class TIntegerEdit : public TListCombo, public TInplaceEditor {
  Q_OBJECT
 public:
  // `parent` is the grid's viewport.
  explicit TIntegerEdit(QWidget* parent);

  QWidget* EditorWindow() override { return this; }
  QWidget* TextField() override { return Edit(); }
  TIntegerEdit* AsIntegerEdit() override { return this; }

  std::string GetText() const override { return TListCombo::GetText(); }
  void SetText(const std::string& s) override { TListCombo::SetText(s); }
  void SelectAll() override { TListCombo::SelectAll(); }
  void Deselect() override;
  int GetMaxLength() const override { return TListCombo::GetMaxLength(); }
  void SetMaxLength(int n) override { TListCombo::SetMaxLength(n); }
  // The text field and the pick list.
  void SetEditorFont(const QFont& f) override;
  void TypeChar(char c) override;

  // The box's change handler: the editor's own cell takes the whole text.
  void EditorTextChanged();

  // The box's key handling, replaced by the editor's rules.
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;

 protected:
  int SelStart() const override;
  int SelEnd() const override;
  int TextLength() const override;

  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
};
