// A tree view with a frame of its own (whose style can follow focus and mouse),
// a selection rectangle while unfocused and wheel scrolling by whole lines;
// and the check tree built on it: a three-state check image before every node,
// toggled by a click on the image or by Space, cascading to descendants and
// recomputing ancestors.
#pragma once

#include <QPen>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "controlbase.h"

class TZephCustomTreeView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TZephCustomTreeView(QWidget* parent = nullptr);

  TColor FrameColor() const { return frameColor_; }
  virtual void SetFrameColor(TColor c);
  bool FrameFlat() const { return frameFlat_; }
  virtual void SetFrameFlat(bool b);
  TFrameStyle FrameFlatStyle() const { return frameFlatStyle_; }
  virtual void SetFrameFlatStyle(TFrameStyle s);
  TFrameStyle FrameFocusStyle() const { return frameFocusStyle_; }
  virtual void SetFrameFocusStyle(TFrameStyle s);
  TSides FrameSides() const { return frameSides_; }
  virtual void SetFrameSides(TSides s);
  TFrameStyle FrameStyle() const { return frameStyle_; }
  virtual void SetFrameStyle(TFrameStyle s);
  bool FrameVisible() const { return frameVisible_; }
  virtual void SetFrameVisible(bool b);
  const QPen& SelectionPen() const { return selectionPen_; }
  virtual void SetSelectionPen(const QPen& p);
  bool UseFrameController() const { return useFrameController_; }
  void SetUseFrameController(bool b) { useFrameController_ = b; }
  // Hide the selection while the tree has no focus (the platform's default).
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool b);
  // Width of the node images in front of the text (0: none).
  int ImagesWidth() const { return imagesWidth_; }
  void SetImagesWidth(int w);
  bool MouseOver() const { return mouseOver_; }

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // The node's text rectangle in viewport coordinates (behind the state strip
  // and the node image).
  virtual QRect TextRect(QTreeWidgetItem* item) const;
  // Pixels in front of the text inside the item rectangle.
  virtual int StripWidth() const { return imagesWidth_; }

  virtual void UpdateFrameStyle(bool setMouse, bool over);
  virtual void RedrawFrame();

 protected:
  friend class TZephTreeDelegate;
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();
  // Draws what stands in front of the text inside `strip` (node images).
  virtual void PaintStrip(QPainter& p, const QRect& strip, const QModelIndex& index) const;

  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void ApplyFrame();
  void ApplySelectionPalette();

  TColor frameColor_ = clBtnShadow;
  bool frameFlat_ = false;
  TFrameStyle frameFlatStyle_ = fsStatus;
  TFrameStyle frameFocusStyle_ = fsLowered;
  TSides frameSides_ = sdAll;
  TFrameStyle frameStyle_ = fsFlat;
  bool frameVisible_ = false;
  QPen selectionPen_;
  bool useFrameController_ = true;
  bool hideSelection_ = true;
  int imagesWidth_ = 0;
  bool mouseOver_ = false;
  int wheelRest_ = 0;  // wheel delta short of a whole notch
};

using TZephCheckState = uint8_t;  // 1 unchecked, 2 checked, 3 partly checked
constexpr TZephCheckState csUnchecked = 1;
constexpr TZephCheckState csChecked = 2;
constexpr TZephCheckState csPartlyChecked = 3;

using TZephCheckTreeChangingEvent =
    std::function<void(QObject* Sender, QTreeWidgetItem* Node, TZephCheckState NewState, bool& AllowChange)>;
using TZephCheckTreeChangeEvent =
    std::function<void(QObject* Sender, QTreeWidgetItem* Node, TZephCheckState NewState)>;

// The state images, 16 x 16: 0 a box with a thin grey cross (unused), 1 an
// empty box, 2 a box with a black cross, 3 a silver box with a black cross.
QImage CheckStateImage(int index);

class TZephCheckTree : public TZephCustomTreeView {
  Q_OBJECT
 public:
  static constexpr int StateImageWidth = 16;

  explicit TZephCheckTree(QWidget* parent = nullptr);
  ~TZephCheckTree() override;

  bool CascadeChecks() const { return cascadeChecks_; }
  void SetCascadeChecks(bool b) { cascadeChecks_ = b; }

  TZephCheckTreeChangingEvent OnStateChanging;
  TZephCheckTreeChangeEvent OnStateChange;

  // The state of a node: 1, 2 or 3; a node never given a state reads 1.
  static TZephCheckState NodeState(const QTreeWidgetItem* node);

  // Nodes by absolute index: tree order, collapsed nodes included.
  int AbsoluteCount() const;
  QTreeWidgetItem* NodeAt(int absoluteIndex) const;
  int AbsoluteIndexOf(const QTreeWidgetItem* node) const;

  // The node's state; 0 for an index out of range.
  TZephCheckState GetItemCheckState(int absoluteIndex) const;
  // Sets the node's state when it differs: no events, no cascade. An index
  // out of range changes nothing.
  void SetItemCheckState(int absoluteIndex, TZephCheckState state);
  // Sets the state with events (when it differs), then cascades when
  // CascadeChecks, from the state the node has afterwards.
  void ChangeNodeCheckState(QTreeWidgetItem* node, TZephCheckState state);
  // Checked becomes unchecked, anything else checked; events and cascade.
  void ToggleNodeCheckState(QTreeWidgetItem* node);

  void SetNodeStateWithEvents(QTreeWidgetItem* node, TZephCheckState state);
  void UpdateChildStates(QTreeWidgetItem* node, bool checked);
  void UpdateParentStates(QTreeWidgetItem* node);

  int StripWidth() const override { return StateImageWidth + ImagesWidth(); }

 protected:
  virtual void LoadStateImages();
  virtual void DoStateChanging(QTreeWidgetItem* node, TZephCheckState state, bool& allow);
  virtual void DoStateChange(QTreeWidgetItem* node, TZephCheckState state);
  void PaintStrip(QPainter& p, const QRect& strip, const QModelIndex& index) const override;

  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void keyboardSearch(const QString& search) override;

 private:
  static void SetState(QTreeWidgetItem* node, TZephCheckState state);
  const std::vector<QTreeWidgetItem*>& PreOrder() const;
  void InvalidatePreOrder() { preorderValid_ = false; }

  bool cascadeChecks_ = true;
  bool pendingToggle_ = false;
  int pendingIndex_ = -1;
  std::vector<QImage> stateImages_;
  // Tree order, rebuilt after the tree's structure changed, so a walk by
  // absolute index stays linear.
  mutable std::vector<QTreeWidgetItem*> preorder_;
  mutable bool preorderValid_ = false;
};
