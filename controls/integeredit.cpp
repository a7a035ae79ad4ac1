#include "integeredit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "qtext.h"

TIntegerEdit::TIntegerEdit(QWidget* parent) : TListCombo(parent) {
  SetCtl3D(false);
  SetTabStop(false);
  OnChange = [this](QObject*) { EditorTextChanged(); };
  OnKeyUp = [this](QObject*, uint16_t& key, TShiftState shift) {
    if (grid_) grid_->KeyUp(key, shift);
  };
  Edit()->installEventFilter(this);
  hide();
}

void TIntegerEdit::EditorTextChanged() {
  // The text belongs to the cell the editor holds; a detached editor tells no one.
  if (!grid_ || grid_->EditorCol() == -1 || grid_->EditorRow() == -1) return;
  grid_->GridCellChanged(grid_->EditorCol(), grid_->EditorRow(), CutTo(FromQString(Edit()->text()), kGridTextMax));
}

void TIntegerEdit::SetEditorFont(const QFont& f) {
  SetFont(f);
  ListPopup()->setFont(f);
}

void TIntegerEdit::Deselect() {
  Edit()->deselect();
  Edit()->end(false);
}

int TIntegerEdit::SelStart() const {
  return Edit()->hasSelectedText() ? Edit()->selectionStart() : Edit()->cursorPosition();
}

int TIntegerEdit::SelEnd() const {
  return Edit()->hasSelectedText() ? Edit()->selectionEnd() : Edit()->cursorPosition();
}

int TIntegerEdit::TextLength() const { return static_cast<int>(Edit()->text().size()); }

void TIntegerEdit::KeyDown(uint16_t& key, TShiftState shift) {
  if (EditorKeyDown(key, shift)) TListCombo::KeyDown(key, shift);
}

void TIntegerEdit::KeyPress(char& key) {
  if (EditorKeyPress(key)) TListCombo::KeyPress(key);
}

void TIntegerEdit::TypeChar(char c) {
  // As if typed into the text field.
  const int key = c == 8 ? Qt::Key_Backspace : Qt::Key_unknown;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, ToQString(std::string_view(&c, 1)));
  QCoreApplication::sendEvent(Edit(), &press);
}

bool TIntegerEdit::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Edit() && e->type() == QEvent::KeyPress && grid_) {
    auto* ke = static_cast<QKeyEvent*>(e);
    const bool tab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
    if (tab && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      // Tab moves between cells when the grid takes tabs, else it leaves the grid.
      const bool back = ke->key() == Qt::Key_Backtab || (ke->modifiers() & Qt::ShiftModifier);
      if (grid_->Options() & goTabs) {
        uint16_t key = VK_TAB;
        KeyDown(key, back ? ssShift : 0);
      } else {
        grid_->FocusNeighbour(!back);
      }
      return true;
    }
  }
  return TListCombo::eventFilter(watched, e);
}

void TIntegerEdit::keyPressEvent(QKeyEvent* e) {
  // A key the text field left unused stops here: Enter would press the
  // dialog's default button and Esc would close the dialog.
  if (QApplication::focusWidget() != this) {
    e->accept();
    return;
  }
  TListCombo::keyPressEvent(e);
  e->accept();
}

void TIntegerEdit::mousePressEvent(QMouseEvent* e) {
  const bool dbl = e->button() == Qt::LeftButton && PressIsDoubleClick(static_cast<int64_t>(e->timestamp()));
  TListCombo::mousePressEvent(e);
  if (dbl && grid_) grid_->DblClick();
}

void TIntegerEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  GridPressTime = 0;
  TListCombo::mousePressEvent(e);
  if (grid_ && e->button() == Qt::LeftButton) grid_->DblClick();
}

void TIntegerEdit::wheelEvent(QWheelEvent* e) {
  if (!grid_) {
    TListCombo::wheelEvent(e);
    return;
  }
  grid_->MouseWheel(ShiftStateFromQt(e->modifiers(), e->buttons()), e->angleDelta().y(),
                    mapTo(grid_->viewport(), e->position().toPoint()));
  e->accept();
}

// The grid's editor is a TIntegerEdit in the grid's font, its pick list too.
TInplaceEditor* TZephCustomGrid::CreateEditor() {
  auto* edit = new TIntegerEdit(viewport());
  edit->SetEditorFont(EditorFont());
  return edit;
}
