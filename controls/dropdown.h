// Drop-down boxes: an edit with a button on its right edge that opens a
// pop-up window below (or above) it; the learner picks or computes a value in
// the pop-up that then replaces the box's text.
//
// The pop-up never takes the focus: it is a frameless top-level window shown
// without activation. While it is open the box itself holds the focus and
// routes keys to it, and an application-wide filter turns a press on any other
// control into a cancel (that control still gets its press).
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <string>

#include "controlbase.h"

class TDropDownBox;

// What the box and its pop-ups share.
class TDropDownControl : public QWidget {
  Q_OBJECT
 public:
  explicit TDropDownControl(QWidget* parent = nullptr, Qt::WindowFlags f = {});

  // 0 none, 1 single.
  uint8_t BorderStyle() const { return borderStyle_; }
  virtual void SetBorderStyle(uint8_t s);
  TColor Color() const { return color_; }
  virtual void SetColor(TColor c);

  virtual bool CanPopUp() const { return isEnabled(); }
  // Chooses what the box edits with (see TListCombo); nothing here.
  //   items: entries each ended by ";", cp1251, may be null.
  virtual void SetEditorKind(int32_t width, uint8_t kind, const char* items);

 protected:
  uint8_t borderStyle_ = 1;
  TColor color_ = clWindow;
};

// A borderless pop-up window owned by its box; it is never activated and
// tracks the mouse while its left button is held.
class TPopUpControl : public TDropDownControl {
  Q_OBJECT
 public:
  // `box` owns the pop-up; the window stays on the box's screen.
  explicit TPopUpControl(TDropDownBox* box);

  bool Tracking() const { return tracking_; }
  TDropDownBox* Box() const { return box_; }

  // The box has hidden the pop-up.
  virtual void AfterCloseUp() = 0;
  // The box is about to take the pop-up's value.
  virtual void AfterAccept() = 0;
  // The box has loaded the pop-up's value and is about to show it.
  virtual void BeforeDropDown() = 0;

  // Draws the pop-up's frame (rc == rect()) or a sunken field of colour `face`.
  void DrawPopUpFrame(QPainter& p, const QRect& rc, const QColor& face);

  // Keys the open box passes on.
  virtual void PopupKeyDown(uint16_t& key, TShiftState shift);
  virtual void PopupKeyPress(char& key);

  // Ends the tracking (the box closed, or a capture was cancelled).
  virtual void CancelMode();

  // The box's PopupMouseUp, set by the descendant that creates the pop-up.
  TMouseEvent OnMouseUp;
  TMouseEvent OnMouseDown;

 protected:
  // The base rules: a left press starts tracking when CanPopUp; a release
  // ends it and fires OnMouseUp.
  void BaseMouseDown(QMouseEvent* e);
  void BaseMouseUp(QMouseEvent* e);

  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  TDropDownBox* box_;
  bool tracking_ = false;
};

// The inner edit of a box: keys pass the box's forwarders, the text is
// limited to what cp1251 can hold and to 255 characters.
class TDropDownEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TDropDownEdit(TDropDownBox* box);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  TDropDownBox* box_;
};

class TDropDownBox : public TDropDownControl {
  Q_OBJECT
 public:
  explicit TDropDownBox(QWidget* parent = nullptr);
  ~TDropDownBox() override;

  int ButtonWidth() const { return buttonWidth_; }
  int DropDownWidth() const { return dropDownWidth_; }
  void SetDropDownWidth(int w) { dropDownWidth_ = w; }
  int DropDownHeight() const { return dropDownHeight_; }
  void SetDropDownHeight(int h) { dropDownHeight_ = h; }
  bool MinSizing() const { return minSizing_; }
  void SetMinSizing(bool b);
  bool DroppedDown() const { return droppedDown_; }
  bool ButtonPressed() const { return buttonPressed_; }
  bool Tracking() const { return tracking_; }
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool b);

  TPopUpControl* Popup() const { return popup_; }
  void SetPopup(TPopUpControl* p) { popup_ = p; }
  TDropDownEdit* Edit() const { return edit_; }

  // The edit's text, cp1251, at most 255 characters. SetText marks the edit
  // modified; OnChange fires when the text differs.
  std::string GetText() const;
  void SetText(const std::string& s);
  TColor GetColor() const { return color_; }
  void SetColor(TColor c) override;
  QFont GetFont() const;
  void SetFont(const QFont& f);
  void SetBorderStyle(uint8_t s) override;
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool b) { autoSelect_ = b; }
  bool ReadOnly() const;
  void SetReadOnly(bool b);
  bool TabStop() const;
  void SetTabStop(bool b);
  // 0 means no limit, which is the 255 characters a text can hold.
  int GetMaxLength() const;
  void SetMaxLength(int n);
  void SelectAll();

  // The height the font needs.
  int MinHeight() const;
  // Moves and sizes the box; with MinSizing a box not above its minimum
  // height stays at it.
  void SetBounds(int x, int y, int w, int h);

  virtual void DrawFrame(QPainter& p, const QRect& r);
  // Where the edit goes (left, top, width, height).
  virtual QRect GetEditRect();
  virtual void SetEditRect(const QRect& area);
  virtual void PopupMouseUp(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  virtual void CloseUp(bool accept);
  virtual void DropDown();
  virtual void Change();

  // The box's own key handling (descendants replace these and call them).
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char& key);

  // The button's rectangle for clicks.
  QRect ButtonHitRect() const;

  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnChange;
  TNotifyEvent OnEnter;  // focus came to the box from outside
  TNotifyEvent OnExit;   // focus left the box
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;

 protected:
  friend class TDropDownEdit;
  // The edit's key forwarders.
  virtual void EditKeyDown(uint16_t& key, TShiftState shift);
  virtual void EditKeyPress(char& key);
  // Focus moved into the box from outside / out of it.
  virtual void DoEnter();
  virtual void DoExit();
  // Lays the edit out again (after a font, border or size change).
  void Relayout();
  // From an exit handler: the edit takes the focus back, and that return
  // is no new entry.
  void TakeFocusBack();
  bool IsOwnWidget(const QWidget* w) const;

  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ButtonTracking(const QPoint& p);
  void StopTracking();
  void FocusChanged(QWidget* old, QWidget* now);

  TDropDownEdit* edit_;
  TPopUpControl* popup_ = nullptr;  // not owned
  int buttonWidth_;
  int dropDownWidth_ = 0;
  int dropDownHeight_ = 0;
  bool minSizing_ = false;
  bool droppedDown_ = false;
  bool buttonPressed_ = false;
  bool tracking_ = false;
  bool ctl3D_ = true;
  bool autoSelect_ = true;
  bool focusInside_ = false;
  bool forwarding_ = false;  // a press on the button was handed to the pop-up
  bool filterInstalled_ = false;
  const QKeyEvent* passedOn_ = nullptr;  // a key the edit ran the stages for and left
  QMetaObject::Connection textConnection_;
  QMetaObject::Connection focusConnection_;
};

// Processes messages for `milliseconds` (at least one pass), sleeping while
// none arrive.
void WaitWithMessages(int milliseconds);

// Trims; empty text answers true with 0. Otherwise accepts
// [+-]digits[.digits][(e|E)[+-]digits] with at least one digit ("0." and ".5"
// too), retrying once with the first "," read as "."; inf, nan and hex are
// refused. On failure the value is 0.
bool ParseFloatStr(std::string_view text, float& value);
// A number (not empty) within Min..Max; Min = Max accepts any number.
bool IsFloatInRange(std::string_view text, float min, float max);
bool SameRect(const QRect& a, const QRect& b);
