// The drop-down box the grid's in-place editor is made of: a list of short
// strings filled from ";"-terminated text, a self-drawn pick list in a pop-up
// (scroll buttons with auto-repeat, track and thumb, chosen with the mouse),
// and the combo whose pop-up is chosen at run time by its editor kind.
#pragma once

#include <QTimer>
#include <functional>
#include <string>
#include <string_view>

#include "basearray.h"
#include "calculator.h"
#include "dropdown.h"

// Short strings (at most 255 characters each) with a current item.
class TStringsList : public TOwningArray<std::string> {
 public:
  TStringsList() = default;

  int32_t ItemIndex = -1;

  const std::string& Text(int32_t i) const;
  // Replaces the contents with the pieces of `text` (cp1251, may be null)
  // that end with ";" and are 1 to 249 characters long; the rest after the
  // last ";" is dropped. ItemIndex stays.
  void LoadFromSeparatedText(const char* text);
  // Index of the first item equal to `s` (case-sensitive), or -1.
  int32_t IndexOfText(std::string_view s) const;
};

// The list pop-up's height and whole rows for `count` items of `itemHeight`.
struct TListLayout {
  int Height;
  int VisibleRows;
};
TListLayout ListPopupLayout(int count, int itemHeight);

// The parts of a list pop-up of `w` x `h` (client coordinates; an empty
// rectangle where a part has no room).
struct TListGeometry {
  QRect List, Up, Down, Track, Thumb;
};
TListGeometry ListPopupGeometry(int w, int h, float thumbPos);

using TListError = std::function<void(QObject* Sender, bool& Handled)>;

class TListBoxPopup : public TPopUpControl {
  Q_OBJECT
 public:
  explicit TListBoxPopup(TDropDownBox* box);

  void AfterCloseUp() override;
  void AfterAccept() override {}
  void BeforeDropDown() override;
  void PopupKeyDown(uint16_t& key, TShiftState shift) override;

  TStringsList& Items() { return items_; }
  const TStringsList& Items() const { return items_; }
  int ItemHeight() const { return itemHeight_; }
  int VisibleRows() const { return visibleRows_; }
  int SelOffset() const { return selOffset_; }
  int TopIndex() const { return topIndex_; }
  float ThumbPos() const { return thumbPos_; }
  bool ScrollingUp() const { return scrollingUp_; }
  bool ScrollingDown() const { return scrollingDown_; }
  bool DraggingThumb() const { return draggingThumb_; }
  // A list whose items all fit shows no thumb (nothing to scroll).
  bool ThumbShown() const;
  const std::string& ListText() const { return listText_; }
  void SetListText(const std::string& s) { listText_ = CutTo(s, 255); }
  const std::string& SavedText() const { return savedText_; }
  QTimer& Timer() { return timer_; }
  TListError OnError;  // the owner's, copied at each drop-down; never raised

  // Row height from the pop-up's own font, the height from the item count.
  void Layout();
  // Shows ListText's item on the last visible row when found beyond the first page.
  void Prepare();
  int HitTest(int x, int y) const;
  void SelectIndex(int i);
  void LineUp();
  void LineDown();
  void SetFromThumb();
  // One step of the 50 ms auto-repeat.
  void RepeatTick();

 protected:
  virtual void DrawFrame(QPainter& p, const QRect& r);
  virtual void PaintScrollBar(QPainter& p);
  virtual void PaintItems(QPainter& p);

  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  enum TPressPart : uint8_t { ppNone, ppUp, ppDown, ppTrack };
  void UpdateThumbFromIndex();
  void EndPress();

  bool scrollingUp_ = false;
  bool scrollingDown_ = false;
  bool draggingThumb_ = false;
  float thumbPos_ = 0;
  int itemHeight_ = 20;
  int visibleRows_ = 1;
  int selOffset_ = 0;
  int topIndex_ = 0;
  std::string listText_;
  std::string savedText_;
  QTimer timer_;
  TStringsList items_;
  TPressPart pressed_ = ppNone;  // the scroll part a held button went down on
};

class TListCombo : public TDropDownBox {
  Q_OBJECT
 public:
  explicit TListCombo(QWidget* parent = nullptr);
  ~TListCombo() override;

  uint8_t EditorKind() const { return editorKind_; }
  // Kind 0 plain edit (no pop-up), 1 calculator, 2 pick list of `items`
  // (entries ended by ";") `width` wide. The edit area for the new kind
  // applies from the next layout of the box.
  void SetEditorKind(int32_t width, uint8_t kind, const char* items) override;

  TListBoxPopup* ListPopup() const { return listPopup_; }
  TCalculatorPopup* CalcPopup() const { return calcPopup_; }
  TListError OnError;

  QRect GetEditRect() override;
  void DropDown() override;
  void CloseUp(bool accept) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  // Puts the current pop-up's saved text back and closes without accepting.
  virtual void CancelDropDown();

 protected:
  void DoExit() override;

 private:
  uint8_t editorKind_ = 0;
  TListBoxPopup* listPopup_;
  TCalculatorPopup* calcPopup_;
};
