/*
 * Draws a tree whose selection is only as wide as the node's text, with a frame of its own, and
 * builds a check-box tree on top of it. The delegate leaves a strip before each text and has the
 * tree fill it through PaintStrip; TZephCheckTree draws there the image for the state stored in
 * the node under TreeStateIndexRole. A click in the strip or a Space toggles the current node
 * through SetNodeStateWithEvents, which asks for permission, stores the state and reports it. With
 * cascading on, the change then goes down to the descendants and afterwards up through the
 * ancestors. Nodes are also reachable by index in tree order, through a cached list that is
 * dropped when rows change.
 */
#include "checktree.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>

#include "colors.h"

namespace {
// Room around a node's text inside its selection, as the style draws it.
constexpr int kTextPadding = 12;
}  // namespace

// Reserves the strip in front of each node's text and draws the text part
// only as wide as the text, so the selection covers the text alone.
class TZephTreeDelegate : public QStyledItemDelegate {
 public:
  // The tree is passed as parent so that it deletes the delegate; setItemDelegate takes no
  // ownership.
  explicit TZephTreeDelegate(TZephCustomTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int strip = tree_->StripWidth();
    tree_->PaintStrip(*p, QRect(option.rect.left(), option.rect.top(), strip, option.rect.height()), index);
    QStyleOptionViewItem o(option);
    // Fills in the node's text and font, which the width below is measured from.
    initStyleOption(&o, index);
    const int textWidth = o.fontMetrics.horizontalAdvance(o.text) + kTextPadding;
    // The width is limited to what the row leaves after the strip and never drops below 0. With a
    // strip of 20 and a text of 60, a row of 200 gives 60 + 12 = 72, a row of 50 gives 30 and a
    // row of 10 gives 0.
    o.rect = QRect(option.rect.left() + strip, option.rect.top(),
                   qMax(0, qMin(textWidth, option.rect.width() - strip)), option.rect.height());
    QStyledItemDelegate::paint(p, o, index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.rwidth() += tree_->StripWidth();
    // 16 is the height of the images made by CheckStateImage, so a small font cannot make a row
    // too low for them.
    s.setHeight(qMax(s.height(), 16));
    return s;
  }

 private:
  TZephCustomTreeView* tree_;
};

// ---------------------------------------------------------------------------

TZephCustomTreeView::TZephCustomTreeView(QWidget* parent) : QTreeWidget(parent) {
  selectionPen_ = QPen(toQColor(clBtnShadow), 1, Qt::SolidLine);
  setFocusPolicy(Qt::StrongFocus);
  setHeaderHidden(true);
  setColumnCount(1);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The scroll bar then counts rows instead of pixels, which wheelEvent relies on when it adds
  // lines to the bar's value.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setFont(DefaultControlFont());
  setItemDelegate(new TZephTreeDelegate(this));
  ApplySelectionPalette();
  ApplyFrame();
}

// With hideSelection_ the unfocused highlight gets the same colour as the background, so the node
// stays selected but cannot be told apart.
void TZephCustomTreeView::ApplySelectionPalette() {
  QPalette pal = palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(g, QPalette::Base, toQColor(clWindow));
    pal.setColor(g, QPalette::Text, toQColor(g == QPalette::Disabled ? clGrayText : clWindowText));
  }
  pal.setColor(QPalette::Active, QPalette::Highlight, toQColor(clHighlight));
  pal.setColor(QPalette::Active, QPalette::HighlightedText, toQColor(clHighlightText));
  // Unfocused, the selection either disappears or shows in button face.
  pal.setColor(QPalette::Inactive, QPalette::Highlight, toQColor(hideSelection_ ? clWindow : clBtnFace));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, toQColor(clWindowText));
  setPalette(pal);
}

void TZephCustomTreeView::ApplyFrame() {
  // The area keeps its frame's width free around the viewport and the scroll
  // bars; with a frame of our own, that 2-pixel band is painted over.
  if (frameVisible_) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
  } else {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
  }
  update();
}

void TZephCustomTreeView::SetHideSelection(bool b) {
  if (b == hideSelection_) return;
  hideSelection_ = b;
  ApplySelectionPalette();
  viewport()->update();
}

void TZephCustomTreeView::SetImagesWidth(int w) {
  if (w == imagesWidth_) return;
  imagesWidth_ = w;
  // The row widths have to be worked out again, so a repaint would not do. The layout is deferred,
  // and several changes in a row cost one pass.
  scheduleDelayedItemsLayout();
}

// Updates the view itself, not its viewport, because event() draws the frame on the outer widget.
void TZephCustomTreeView::RedrawFrame() { update(); }

void TZephCustomTreeView::SetFrameColor(TColor c) {
  if (c == frameColor_) return;
  frameColor_ = c;
  RedrawFrame();
}

void TZephCustomTreeView::SetFrameFlatStyle(TFrameStyle s) {
  if (s == frameFlatStyle_) return;
  frameFlatStyle_ = s;
  RedrawFrame();
}

void TZephCustomTreeView::SetFrameFocusStyle(TFrameStyle s) {
  if (s == frameFocusStyle_) return;
  frameFocusStyle_ = s;
  RedrawFrame();
}

void TZephCustomTreeView::SetFrameSides(TSides s) {
  if (s == frameSides_) return;
  frameSides_ = s;
  RedrawFrame();
}

// Sets the style that DrawFrame gets. QFrame's setFrameStyle, with a small s, is a different
// method; ApplyFrame uses it to reserve the frame's width.
void TZephCustomTreeView::SetFrameStyle(TFrameStyle s) {
  if (s == frameStyle_) return;
  frameStyle_ = s;
  RedrawFrame();
}

void TZephCustomTreeView::SetFrameVisible(bool b) {
  if (b == frameVisible_) return;
  frameVisible_ = b;
  ApplyFrame();
}

// Turning the flat look on also forces the frame visible, on all sides and in the flat style.
// Turning it off leaves those three as they are.
void TZephCustomTreeView::SetFrameFlat(bool b) {
  if (b == frameFlat_) return;
  frameFlat_ = b;
  if (b) {
    SetFrameVisible(true);
    frameSides_ = sdAll;
    frameStyle_ = frameFlatStyle_;
  }
  RedrawFrame();
  viewport()->update();
}

void TZephCustomTreeView::SetSelectionPen(const QPen& p) {
  selectionPen_ = p;
  viewport()->update();
}

// Focus handlers pass setMouse as false, and then `over` is ignored. The mouse state is recorded
// even when the frame is not flat, so it is right if the flat look is turned on later. Focus or
// hover alone is enough for the focus style: when the mouse leaves a focused tree, that style
// stays.
void TZephCustomTreeView::UpdateFrameStyle(bool setMouse, bool over) {
  if (setMouse) mouseOver_ = over;
  if (!frameFlat_) return;
  frameStyle_ = (hasFocus() || mouseOver_) ? frameFocusStyle_ : frameFlatStyle_;
  RedrawFrame();
}

void TZephCustomTreeView::DoMouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TZephCustomTreeView::DoMouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TZephCustomTreeView::PaintStrip(QPainter&, const QRect&, const QModelIndex&) const {}

// Repeats the delegate's arithmetic in viewport coordinates, so the outline and the strip hit test
// match what is painted; a change to the strip or padding in one place is needed in the other. The
// text is measured with the view's font. A null or invisible item gives an empty rectangle.
QRect TZephCustomTreeView::TextRect(QTreeWidgetItem* item) const {
  if (!item) return {};
  const QRect v = visualItemRect(item);
  if (!v.isValid()) return {};
  const int w = QFontMetrics(font()).horizontalAdvance(item->text(0)) + kTextPadding;
  return QRect(v.left() + StripWidth(), v.top(), qMin(w, qMax(0, v.width() - StripWidth())), v.height());
}

bool TZephCustomTreeView::event(QEvent* e) {
  if (e->type() != QEvent::Paint || !frameVisible_) return QTreeWidget::event(e);
  // The base class paints first, so the frame drawn next covers the band that its own frame
  // reserves.
  const bool r = QTreeWidget::event(e);
  QPainter p(this);
  DrawFrame(p, width(), height(), frameStyle_, clWindow, frameColor_, frameSides_);
  return r;
}

void TZephCustomTreeView::paintEvent(QPaintEvent* e) {
  QTreeWidget::paintEvent(e);
  // The outline marks the current node only while the tree lacks focus and the selection is not to
  // be hidden.
  if (hideSelection_ || hasFocus()) return;
  QTreeWidgetItem* sel = currentItem();
  if (!sel) return;
  const QRect r = TextRect(sel);
  if (r.isEmpty()) return;
  QPainter p(viewport());
  p.setPen(selectionPen_);
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

void TZephCustomTreeView::wheelEvent(QWheelEvent* e) {
  QScrollBar* sb = verticalScrollBar();
  // One notch of an ordinary wheel is 120. Finer devices send less, so the remainder is kept
  // between events: three deltas of 50 make 150, which scrolls one step and leaves 30.
  wheelRest_ += e->angleDelta().y();
  int pos = sb->value();
  while (wheelRest_ >= 120) {  // wheel up
    wheelRest_ -= 120;
    pos = qMax(0, pos - metrics::WheelScrollLines);
  }
  while (wheelRest_ <= -120) {  // wheel down
    wheelRest_ += 120;
    // No upper limit is needed here, since setValue clamps to the bar's maximum.
    pos += metrics::WheelScrollLines;
  }
  sb->setValue(pos);
  // Accepting even at either end of the range keeps the wheel from scrolling a parent.
  e->accept();
}

// The viewport is repainted as well as the frame, because the selection outline from paintEvent
// depends on focus.
void TZephCustomTreeView::focusInEvent(QFocusEvent* e) {
  UpdateFrameStyle(false, false);
  QTreeWidget::focusInEvent(e);
  viewport()->update();
}

void TZephCustomTreeView::focusOutEvent(QFocusEvent* e) {
  QTreeWidget::focusOutEvent(e);
  UpdateFrameStyle(false, false);
  viewport()->update();
}

void TZephCustomTreeView::enterEvent(QEnterEvent* e) {
  QTreeWidget::enterEvent(e);
  // The style is updated before the callback, so the handler finds the tree already in its hover
  // state.
  UpdateFrameStyle(true, true);
  DoMouseEnter();
}

void TZephCustomTreeView::leaveEvent(QEvent* e) {
  QTreeWidget::leaveEvent(e);
  UpdateFrameStyle(true, false);
  DoMouseLeave();
}

void TZephCustomTreeView::resizeEvent(QResizeEvent* e) {
  QTreeWidget::resizeEvent(e);
  if (frameVisible_) RedrawFrame();
}

// ---------------------------------------------------------------------------

QImage CheckStateImage(int index) {
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  // An index outside 0 to 3 yields a fully transparent image. Otherwise 1 is an empty box, 0 has a
  // thin grey cross, 2 a thick black cross, and 3 the same black cross on silver.
  if (index < 0 || index > 3) return img;
  QPainter p(&img);
  const QRect box(2, 2, 11, 11);
  p.fillRect(box, index == 3 ? toQColor(clSilver) : QColor(Qt::white));
  p.setPen(toQColor(clGray));
  p.drawRect(box.adjusted(0, 0, -1, -1));
  // Painting must be finished before setPixelColor writes to the image directly.
  p.end();
  if (index == 0 || index >= 2) {
    const QColor c = index == 0 ? toQColor(clGray) : QColor(Qt::black);
    // Diagonals across the inside of the box; the check cross is two pixels thick.
    for (int i = 0; i < 7; ++i) {
      img.setPixelColor(4 + i, 4 + i, c);
      img.setPixelColor(4 + i, 10 - i, c);
      // Adds a second pixel beside each diagonal. It stops at i = 5, because i = 6 would give rows
      // 11 and 3, outside the 4 to 10 square the cross fills.
      if (index != 0 && i < 6) {
        img.setPixelColor(4 + i, 5 + i, c);
        img.setPixelColor(4 + i, 9 - i, c);
      }
    }
  }
  return img;
}

TZephCheckTree::TZephCheckTree(QWidget* parent) : TZephCustomTreeView(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  LoadStateImages();
  QAbstractItemModel* m = model();
  // The cached list holds bare item pointers and positions, so each kind of structural change must
  // drop it; a new way of changing rows needs the same.
  connect(m, &QAbstractItemModel::rowsInserted, this, [this] { InvalidatePreOrder(); });
  connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { InvalidatePreOrder(); });
  connect(m, &QAbstractItemModel::rowsMoved, this, [this] { InvalidatePreOrder(); });
  connect(m, &QAbstractItemModel::modelReset, this, [this] { InvalidatePreOrder(); });
  connect(m, &QAbstractItemModel::layoutChanged, this, [this] { InvalidatePreOrder(); });
}

TZephCheckTree::~TZephCheckTree() {
  // The base destructor removes the items; this class is gone by then.
  disconnect(model(), nullptr, this, nullptr);
}

void TZephCheckTree::LoadStateImages() {
  stateImages_.clear();
  // Slot i holds image i, so PaintStrip can use the state as the position.
  for (int i = 0; i < 4; ++i) stateImages_.push_back(CheckStateImage(i));
}

void TZephCheckTree::PaintStrip(QPainter& p, const QRect& strip, const QModelIndex& index) const {
  const QVariant v = index.data(TreeStateIndexRole);
  int state = v.isValid() ? (v.toInt() & 0xFF) : csUnchecked;
  // Keeps the position within the four images. A node with no stored state, or with one outside 1
  // to 3, is drawn as unchecked.
  if (state < 1 || state > 3) state = csUnchecked;
  const QImage& img = stateImages_[static_cast<size_t>(state)];
  p.drawImage(QPoint(strip.left(), strip.top() + (strip.height() - img.height()) / 2), img);
}

// 0 stands for no node at all, while a node that has no stored value or a negative one counts as
// unchecked.
TZephCheckState TZephCheckTree::NodeState(const QTreeWidgetItem* node) {
  if (!node) return 0;
  const QVariant v = node->data(0, TreeStateIndexRole);
  if (!v.isValid()) return csUnchecked;
  const int s = v.toInt();
  return s < 0 ? csUnchecked : static_cast<TZephCheckState>(s & 0xFF);
}

// Stores the state without OnStateChanging or OnStateChange and without cascading;
// SetNodeStateWithEvents is the way that involves the handlers.
void TZephCheckTree::SetState(QTreeWidgetItem* node, TZephCheckState state) {
  node->setData(0, TreeStateIndexRole, static_cast<int>(state));
}

// Rebuilt on the first use after a change. A parent comes before its children and collapsed nodes
// count too: A with child A1, followed by B, gives 0, 1 and 2. The reference shows new contents
// after the next rebuild, so callers should not keep it across tree changes.
const std::vector<QTreeWidgetItem*>& TZephCheckTree::PreOrder() const {
  if (!preorderValid_) {
    preorder_.clear();
    for (QTreeWidgetItemIterator it(const_cast<TZephCheckTree*>(this)); *it; ++it) preorder_.push_back(*it);
    preorderValid_ = true;
  }
  return preorder_;
}

int TZephCheckTree::AbsoluteCount() const { return static_cast<int>(PreOrder().size()); }

QTreeWidgetItem* TZephCheckTree::NodeAt(int i) const {
  const auto& v = PreOrder();
  return (i >= 0 && i < static_cast<int>(v.size())) ? v[static_cast<size_t>(i)] : nullptr;
}

// Searches the list from the start, so the cost grows with the tree. A null or unknown node gives
// -1, which mousePressEvent uses to detect that there is no current node.
int TZephCheckTree::AbsoluteIndexOf(const QTreeWidgetItem* node) const {
  const auto& v = PreOrder();
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == node) return static_cast<int>(i);
  return -1;
}

TZephCheckState TZephCheckTree::GetItemCheckState(int i) const {
  QTreeWidgetItem* n = NodeAt(i);
  return n ? NodeState(n) : 0;
}

void TZephCheckTree::SetItemCheckState(int i, TZephCheckState state) {
  QTreeWidgetItem* n = NodeAt(i);
  if (!n) return;
  const QVariant v = n->data(0, TreeStateIndexRole);
  // The stored value is checked instead of NodeState, so a node without one gets it written even
  // when the state asked for is unchecked.
  if (v.isValid() && v.toInt() == state) return;
  SetState(n, state);
}

void TZephCheckTree::DoStateChanging(QTreeWidgetItem* node, TZephCheckState state, bool& allow) {
  if (OnStateChanging) OnStateChanging(this, node, state, allow);
}

void TZephCheckTree::DoStateChange(QTreeWidgetItem* node, TZephCheckState state) {
  if (OnStateChange) OnStateChange(this, node, state);
}

// A handler that clears `allow` leaves the node untouched and suppresses OnStateChange. There is
// no test for an equal state, so the cascades raise both events even on nodes that already have
// it. When OnStateChange runs, NodeState already returns the new state.
void TZephCheckTree::SetNodeStateWithEvents(QTreeWidgetItem* node, TZephCheckState state) {
  bool allow = true;
  DoStateChanging(node, state, allow);
  if (!allow) return;
  SetState(node, state);
  DoStateChange(node, state);
}

void TZephCheckTree::ToggleNodeCheckState(QTreeWidgetItem* node) {
  pendingToggle_ = false;
  if (!node) return;
  // Whatever is not checked becomes checked, including a partly checked node.
  SetNodeStateWithEvents(node, NodeState(node) == csChecked ? csUnchecked : csChecked);
  if (cascadeChecks_) {
    // The state is read back because a handler may have refused the change; the descendants follow
    // what the node really holds. The ancestors come last, as they are computed from states
    // already settled.
    UpdateChildStates(node, NodeState(node) == csChecked);
    UpdateParentStates(node);
  }
}

void TZephCheckTree::ChangeNodeCheckState(QTreeWidgetItem* node, TZephCheckState state) {
  pendingToggle_ = false;
  if (!node) return;
  // An equal state raises no events for the node itself, but the cascade below still runs and
  // brings the relatives into line.
  if (state != NodeState(node)) SetNodeStateWithEvents(node, state);
  if (cascadeChecks_) {
    UpdateChildStates(node, NodeState(node) == csChecked);
    UpdateParentStates(node);
  }
}

void TZephCheckTree::UpdateChildStates(QTreeWidgetItem* node, bool checked) {
  if (!node) return;
  const TZephCheckState s = checked ? csChecked : csUnchecked;
  // Tree order below the node: the node's children, each followed by its own.
  std::vector<QTreeWidgetItem*> stack;
  // Children are pushed last first, so they are popped in tree order. For children A, with its own
  // child A1, and B, the visits are A, A1, B. The explicit stack keeps deep trees from using up
  // the call stack.
  for (int i = node->childCount() - 1; i >= 0; --i) stack.push_back(node->child(i));
  while (!stack.empty()) {
    QTreeWidgetItem* n = stack.back();
    stack.pop_back();
    // A refusal for this node does not stop its own children from being visited.
    SetNodeStateWithEvents(n, s);
    for (int i = n->childCount() - 1; i >= 0; --i) stack.push_back(n->child(i));
  }
}

// Recomputes each ancestor from its direct children, nearest first, because each result is an
// input for the next level. The starting node is not changed.
void TZephCheckTree::UpdateParentStates(QTreeWidgetItem* node) {
  while (node && node->parent()) {
    QTreeWidgetItem* parent = node->parent();
    TZephCheckState result = csUnchecked;
    int unchecked = 0, checked = 0;
    const int n = parent->childCount();
    for (int i = 0; i < n; ++i) {
      const TZephCheckState s = NodeState(parent->child(i));
      if (s == csPartlyChecked) {
        result = csPartlyChecked;
        break;
      }
      if (s == csUnchecked) ++unchecked;
      if (s == csChecked) ++checked;
      // One child of each kind settles it, so the rest need not be read: checked, checked,
      // unchecked gives partly checked at the third child.
      if (unchecked > 0 && checked > 0) {
        result = csPartlyChecked;
        break;
      }
      // Reached on the last child only when no mixture was found, so one checked child is enough
      // to mean that no unchecked one was seen.
      if (i == n - 1) result = checked > 0 ? csChecked : csUnchecked;
    }
    SetNodeStateWithEvents(parent, result);
    node = parent;
  }
}

namespace {

// The left edge is excluded and the text's first column included: text starting at 40 with a strip
// of 20 accepts x from 21 to 40.
bool InStrip(const QRect& text, int strip, const QPoint& p) {
  return text.left() - strip < p.x() && p.x() <= text.left() && text.top() <= p.y() &&
         p.y() <= text.top() + text.height();
}

}  // namespace

void TZephCheckTree::mousePressEvent(QMouseEvent* e) {
  // The platform selects the pressed node first; the strip test then looks
  // at the selected node.
  TZephCustomTreeView::mousePressEvent(e);
  if (e->button() != Qt::LeftButton) return;
  QTreeWidgetItem* sel = currentItem();
  const int index = AbsoluteIndexOf(sel);
  if (index < 0) return;
  if (InStrip(TextRect(sel), StripWidth(), e->position().toPoint())) {
    // The press only marks the node and the toggle waits for the release. An index is kept instead
    // of a pointer, so nothing dangles if the node is deleted in between.
    pendingToggle_ = true;
    pendingIndex_ = index;
  }
}

// The release is not tested against the strip again: it is enough that the same position is
// current and the mouse is still inside the viewport.
void TZephCheckTree::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && pendingToggle_) {
    QTreeWidgetItem* sel = currentItem();
    // A release elsewhere drops the mark, so a later click on the text
    // cannot toggle.
    if (sel && AbsoluteIndexOf(sel) == pendingIndex_ && viewport()->rect().contains(e->position().toPoint()))
      ToggleNodeCheckState(sel);
    pendingToggle_ = false;
  }
  TZephCustomTreeView::mouseReleaseEvent(e);
}

void TZephCheckTree::keyPressEvent(QKeyEvent* e) {
  // Space toggles on release, whatever the modifiers, and never reaches the
  // view (its search, or Ctrl+Space deselecting the node).
  if (e->key() == Qt::Key_Space) {
    e->accept();
    return;
  }
  TZephCustomTreeView::keyPressEvent(e);
}

void TZephCheckTree::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space) {
    // A held key repeats its releases: one toggle per press.
    if (!e->isAutoRepeat() && currentItem()) ToggleNodeCheckState(currentItem());
    e->accept();
    return;
  }
  TZephCustomTreeView::keyReleaseEvent(e);
}

// A search of blanks alone is dropped, so Space cannot move the current node this way either; " a"
// is passed on unchanged.
void TZephCheckTree::keyboardSearch(const QString& search) {
  if (search.trimmed().isEmpty()) return;
  TZephCustomTreeView::keyboardSearch(search);
}
