/*
 * Implements a combo box whose pop-up is a self-drawn pick list, a calculator or nothing, switched
 * by SetEditorKind. For a list, that call loads the items and lays out the pop-up; DropDown then
 * copies the box's text in, finds the matching item and snapshots the text. While the list is
 * open, clicks, the repeat timer and thumb drags move one selection, kept as first visible row
 * plus offset, and update the pop-up's own text. The box takes its text back only on closing: the
 * current one when accepted, the snapshot otherwise. Painting and mouse handling share one
 * geometry function, so what is drawn and what is hit stay aligned.
 */
#include "listcombo.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstring>

#include "colors.h"
#include "qtext.h"

namespace {

// A rectangle given by its edges, right and bottom exclusive.
QRect Edges(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Text returns a reference, so its fallback must be a string that outlives the call.
const std::string kEmpty;

}  // namespace

// ---------------------------------------------------------------------------

const std::string& TStringsList::Text(int32_t i) const {
  const std::string* s = Get(i);
  return s ? *s : kEmpty;
}

// The old items go first, so a null text leaves the list empty. With "a;;b;c" the result is "a"
// and "b": the empty piece is skipped and "c" has no closing semicolon.
void TStringsList::LoadFromSeparatedText(const char* text) {
  Clear();
  if (!text) return;
  const std::string_view all(text, std::strlen(text));
  size_t from = 0;
  for (;;) {
    const size_t semi = all.find(';', from);
    if (semi == std::string_view::npos) break;
    const size_t len = semi - from;
    if (len >= 1 && len <= 249) {
      auto* item = new std::string(all.substr(from, len));
      // An item that Add refuses still belongs to this function and has to be freed here.
      if (!Add(item)) delete item;
    }
    from = semi + 1;
  }
}

// With duplicates the lowest index wins, so a later equal item is never the one found.
int32_t TStringsList::IndexOfText(std::string_view s) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Text(i) == s) return i;
  return -1;
}

// ---------------------------------------------------------------------------

TListLayout ListPopupLayout(int count, int itemHeight) {
  // An empty list still gets 30 pixels. With 17-pixel rows, 5 items give 93 and 5 visible rows; 20
  // items would give 348, so the height becomes 9 * 17 + 8 = 161, which holds 9 rows. The zero
  // check on itemHeight guards the division.
  int h = count == 0 ? 30 : count * itemHeight + 8;
  if (h > 151) h = 9 * itemHeight + 8;
  return {h, itemHeight > 0 ? (h - 4) / itemHeight : 0};
}

TListGeometry ListPopupGeometry(int w, int h, float thumbPos) {
  TListGeometry g;
  g.List = Edges(2, 2, w - 17, h - 2);
  g.Up = Edges(w - 15, 2, w - 3, 14);
  g.Down = Edges(w - 15, h - 14, w - 3, h - 2);
  const int top = 15, bottom = h - 15;
  // A short pop-up gets no track, and one with too little travel gets no thumb; those rectangles
  // stay empty and contain no point.
  if (bottom >= top && bottom - top >= 10) {
    g.Track = Edges(w - 15, top, w - 3, bottom);
    const int travel = (bottom - top) - 12;
    if (12 < travel) {
      // The travel leaves out the thumb's own 12 pixels, so position 1 ends flush with the track.
      // For h = 151 the track runs from 15 to 136 and the travel is 109; position 0.5 gives 54.5,
      // rounded to 54, so the thumb starts at 69.
      const int t = top + RoundEven(travel * static_cast<double>(thumbPos));
      g.Thumb = Edges(w - 14, t, w - 3, t + 12);
    }
  }
  return g;
}

// ---------------------------------------------------------------------------

TListBoxPopup::TListBoxPopup(TDropDownBox* box) : TPopUpControl(box) {
  setFont(DefaultControlFont());
  timer_.setInterval(50);
  connect(&timer_, &QTimer::timeout, this, [this] { RepeatTick(); });
}

void TListBoxPopup::AfterCloseUp() { timer_.stop(); }

// Needs listText_ already set, since the snapshot taken here is what a cancelled close puts back.
// The timer runs for as long as the list is open; its ticks do nothing until a scroll flag is set.
void TListBoxPopup::BeforeDropDown() {
  savedText_ = listText_;
  scrollingUp_ = scrollingDown_ = draggingThumb_ = false;
  pressed_ = ppNone;
  timer_.start();
}

void TListBoxPopup::PopupKeyDown(uint16_t& key, TShiftState) {
  if (key != VK_ESCAPE) return;
  // Escape also resets the current text, so it matches the snapshot whichever of the two is read
  // afterwards.
  listText_ = savedText_;
  timer_.stop();
}

void TListBoxPopup::Layout() {
  // The pop-up's own font, so the first list of a session is measured right.
  itemHeight_ = QFontMetrics(font()).height() + 4;
  const TListLayout l = ListPopupLayout(items_.Count(), itemHeight_);
  resize(width(), l.Height);
  items_.ItemIndex = items_.Count() == 0 ? -1 : 0;
  visibleRows_ = l.VisibleRows;
  selOffset_ = 0;
}

void TListBoxPopup::UpdateThumbFromIndex() {
  const int n = items_.Count();
  // Maps first to last item onto 0 to 1: index 2 of 5 gives 0.5. The n > 1 test avoids dividing by
  // zero for a single item, and the clamp turns an index of -1 into 0.
  thumbPos_ = n > 1 ? static_cast<float>(items_.ItemIndex) / static_cast<float>(n - 1) : 0.0f;
  thumbPos_ = std::fmin(1.0f, std::fmax(0.0f, thumbPos_));
}

// Relies on visibleRows_ from Layout and on listText_ being set beforehand. If the text matches no
// item, the first one is highlighted but listText_ keeps the box's text.
void TListBoxPopup::Prepare() {
  topIndex_ = selOffset_ = 0;
  thumbPos_ = 0;
  items_.ItemIndex = items_.Count() == 0 ? -1 : 0;
  const int i = items_.IndexOfText(listText_);
  if (i >= 0) {
    items_.ItemIndex = i;
    // With 9 visible rows, item 12 gives a top row of 4 and an offset of 8, the last row; item 5
    // leaves the top at 0.
    topIndex_ = i - visibleRows_ + 1 > 0 ? i - visibleRows_ + 1 : 0;
    UpdateThumbFromIndex();
    selOffset_ = i - topIndex_;
  }
  update();
}

int TListBoxPopup::HitTest(int x, int y) const {
  const QRect list = ListPopupGeometry(width(), height(), thumbPos_).List;
  // The area's edges count as inside.
  if (x < list.left() || x > list.left() + list.width() || y < list.top() || y > list.top() + list.height()) return -1;
  // Rows start 2 pixels below the area's top.
  const int dy = y - (list.top() + 2);
  // The result may lie past the last item when the click lands below a short list; SelectIndex
  // ignores such an index. With 20-pixel rows, y = 50 gives dy = 46, the third visible row.
  return (dy > 0 ? dy / itemHeight_ : 0) + topIndex_;
}

void TListBoxPopup::SelectIndex(int i) {
  if (i < 0 || i >= items_.Count()) return;
  items_.ItemIndex = i;
  listText_ = items_.Text(i);
  // The clicked row is already in view, so topIndex_ stays and only the offset changes.
  selOffset_ = i - topIndex_;
  UpdateThumbFromIndex();
  update();
}

// The highlight first climbs within the page, and the page scrolls only once it is on the top row.
// topIndex_ + selOffset_ must equal the item index; the early return keeps both from going
// negative. Repainting is left to the caller.
void TListBoxPopup::LineUp() {
  if (topIndex_ + selOffset_ == 0) return;
  if (selOffset_ > 0)
    --selOffset_;
  else
    --topIndex_;
  items_.ItemIndex = topIndex_ + selOffset_;
  UpdateThumbFromIndex();
  listText_ = items_.Text(items_.ItemIndex);
}

void TListBoxPopup::LineDown() {
  if (topIndex_ + selOffset_ + 1 >= items_.Count()) return;
  // With 9 visible rows, offset 8 is the last row, so the next step raises topIndex_ instead and
  // the highlight stays at the bottom.
  if (selOffset_ + 1 < visibleRows_)
    ++selOffset_;
  else
    ++topIndex_;
  items_.ItemIndex = topIndex_ + selOffset_;
  UpdateThumbFromIndex();
  listText_ = items_.Text(items_.ItemIndex);
}

void TListBoxPopup::SetFromThumb() {
  if (items_.Count() == 0) return;
  // For 20 items and a thumb at 0.5, 9.5 rounds to item 10; with 9 visible rows the top becomes 2
  // and the offset 8. thumbPos_ itself is not snapped to the item, so the thumb follows the mouse
  // smoothly.
  const int a = RoundEven((items_.Count() - 1) * static_cast<double>(thumbPos_));
  if (a == items_.ItemIndex) return;
  items_.ItemIndex = a;
  topIndex_ = a - visibleRows_ + 1 > 0 ? a - visibleRows_ + 1 : 0;
  selOffset_ = a - topIndex_ > 0 ? a - topIndex_ : 0;
  // The highlighted item is the one Enter accepts.
  listText_ = items_.Text(a);
}

void TListBoxPopup::RepeatTick() {
  if (scrollingUp_) {
    LineUp();
    update();
  }
  if (scrollingDown_) {
    LineDown();
    update();
  }
}

void TListBoxPopup::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const TListGeometry g = ListPopupGeometry(width(), height(), thumbPos_);
  if (g.Up.contains(p)) {
    // Only the flag is set here; the steps come from RepeatTick while the button is held.
    scrollingUp_ = true;
    pressed_ = ppUp;
    update();
  } else if (g.Down.contains(p)) {
    scrollingDown_ = true;
    pressed_ = ppDown;
    update();
  } else if (g.Track.contains(p)) {
    scrollingUp_ = scrollingDown_ = false;
    draggingThumb_ = true;
    pressed_ = ppTrack;
    update();
    // A press beside the thumb is handled as a drag at once, so the thumb jumps there; a press on
    // the thumb changes nothing until the mouse moves.
    if (!g.Thumb.contains(p)) mouseMoveEvent(e);
  } else if (HitTest(p.x(), p.y()) >= 0) {
    scrollingUp_ = scrollingDown_ = false;
    // Leaving pressed_ at ppNone lets the release go on to BaseMouseUp, unlike a press on a scroll
    // part.
    pressed_ = ppNone;
    SelectIndex(HitTest(p.x(), p.y()));
  } else {
    pressed_ = ppNone;
    BaseMouseDown(e);
  }
}

void TListBoxPopup::EndPress() {
  scrollingUp_ = scrollingDown_ = draggingThumb_ = false;
  pressed_ = ppNone;
  update();
}

void TListBoxPopup::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // A scroll button or the track keeps its press until the release, wherever
  // the mouse went meanwhile.
  if (pressed_ != ppNone) {
    EndPress();
    return;
  }
  const TListGeometry g = ListPopupGeometry(width(), height(), thumbPos_);
  // The press began elsewhere but the release is over the scroll bar, so it is not passed on as a
  // choice.
  if (g.Up.contains(p) || g.Down.contains(p) || g.Track.contains(p)) {
    EndPress();
    return;
  }
  // A press in the list captured nothing: a release outside leaves the box open.
  if (!Tracking() && !rect().contains(p)) return;
  BaseMouseUp(e);
}

void TListBoxPopup::mouseMoveEvent(QMouseEvent* e) {
  if (draggingThumb_) {
    const QRect track = ListPopupGeometry(width(), height(), thumbPos_).Track;
    const int h = track.height();
    float pos = h > 0 ? static_cast<float>(e->position().y() - track.top()) / static_cast<float>(h) : 0.0f;
    // A drag may leave the track, so the position is clamped to keep SetFromThumb's index within
    // the list.
    thumbPos_ = std::fmin(1.0f, std::fmax(0.0f, pos));
    SetFromThumb();
    update();
  }
  TPopUpControl::mouseMoveEvent(e);
}

void TListBoxPopup::DrawFrame(QPainter& p, const QRect& rc) { DrawPopUpFrame(p, rc, toQColor(clSilver)); }

void TListBoxPopup::PaintScrollBar(QPainter& p) {
  const TListGeometry g = ListPopupGeometry(width(), height(), thumbPos_);
  DrawArrowButton(p, g.Up, akUp, scrollingUp_, scrollingUp_, false);
  DrawArrowButton(p, g.Down, akDown, scrollingDown_, scrollingDown_, false);
  if (!g.Track.isEmpty()) DrawFrame(p, g.Track);
  if (!g.Thumb.isEmpty() && ThumbShown()) DrawButtonFace(p, g.Thumb, false);
}

bool TListBoxPopup::ThumbShown() const { return items_.Count() > visibleRows_; }

void TListBoxPopup::PaintItems(QPainter& p) {
  p.setFont(font());
  const QRect list = ListPopupGeometry(width(), height(), thumbPos_).List;
  const int left = list.left() + 2, right = list.left() + list.width() - 2;
  const int limit = list.top() + list.height() - 1;  // rows end above this line
  int y = list.top() + 2;
  // One row beyond the whole ones is tried, so leftover space shows the top of the next item, cut
  // off at limit.
  for (int k = 0; k <= visibleRows_; ++k) {
    const int i = topIndex_ + k;
    if (i >= items_.Count() || y >= limit) break;
    const QRect row = Edges(left, y, right, qMin(y + itemHeight_, limit));
    const bool selected = i == items_.ItemIndex;
    p.fillRect(row, selected ? toQColor(clNavy) : toQColor(clSilver));
    p.save();
    p.setClipRect(row);
    p.setPen(selected ? Qt::white : Qt::black);
    p.drawText(row, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ToQString(items_.Text(i)));
    p.restore();
    y += itemHeight_;
  }
  if (y < limit) p.fillRect(Edges(left, y, right, limit), toQColor(clSilver));
}

void TListBoxPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawFrame(p, rect());
  DrawFrame(p, ListPopupGeometry(width(), height(), thumbPos_).List);
  PaintScrollBar(p);
  PaintItems(p);
}

// ---------------------------------------------------------------------------

TListCombo::TListCombo(QWidget* parent)
    : TDropDownBox(parent), listPopup_(new TListBoxPopup(this)), calcPopup_(new TCalculatorPopup(this)) {
  resize(122, height());
  // Both pop-ups report mouse releases through the same handler of the box.
  const TMouseEvent up = [this](QObject* s, TMouseButton b, TShiftState sh, int x, int y) { PopupMouseUp(s, b, sh, x, y); };
  listPopup_->OnMouseUp = up;
  calcPopup_->OnMouseUp = up;
  SetPopup(nullptr);
  SetDropDownWidth(106);
  SetDropDownHeight(151);
  Relayout();
}

TListCombo::~TListCombo() {
  // No close-up here: its events would reach an owner being torn down.
  SetPopup(nullptr);
  delete listPopup_;
  delete calcPopup_;
}

void TListCombo::SetEditorKind(int32_t width, uint8_t kind, const char* items) {
  editorKind_ = kind;
  switch (kind) {
    case 0:
      SetPopup(nullptr);
      break;
    case 1:
      SetPopup(calcPopup_);
      SetDropDownHeight(151);
      SetDropDownWidth(106);
      break;
    case 2:
      SetPopup(listPopup_);
      // Order matters: Layout sizes the pop-up from the item count, and the drop-down height is
      // then read from it. Layout also resets ItemIndex, which loading leaves alone.
      listPopup_->Items().LoadFromSeparatedText(items);
      listPopup_->Layout();
      SetDropDownHeight(listPopup_->height());
      SetDropDownWidth(width);
      break;
    default:
      break;
  }
}

QRect TListCombo::GetEditRect() {
  if (editorKind_ == 0) return QRect(1, 1, width() - 3, height() - 2);
  return TDropDownBox::GetEditRect();
}

void TListCombo::DropDown() {
  if (!Popup() || DroppedDown() || !isEnabled() || ReadOnly()) return;
  if (Popup() == listPopup_) {
    // The text must be in place before Prepare searches for it and BeforeDropDown saves it.
    listPopup_->SetListText(GetText());
    listPopup_->OnError = OnError;
    listPopup_->Prepare();
    listPopup_->BeforeDropDown();
  } else if (Popup() == calcPopup_) {
    calcPopup_->SetCalcDisplay(GetText());
    calcPopup_->SetDisplayColor(GetColor());
    calcPopup_->OnError = OnError;
    calcPopup_->BeforeDropDown();
  }
  TDropDownBox::DropDown();
}

void TListCombo::CloseUp(bool accept) {
  // Without this check, closing a box that is not open would overwrite its text with an old pop-up
  // value.
  if (!DroppedDown()) return;
  TDropDownBox::CloseUp(accept);
  TPopUpControl* p = Popup();
  if (!p) return;
  p->AfterCloseUp();
  if (p == listPopup_)
    SetText(accept ? listPopup_->ListText() : listPopup_->SavedText());
  else if (p == calcPopup_)
    SetText(accept ? calcPopup_->CalcDisplay() : calcPopup_->CalcSavedDisplay());
}

void TListCombo::KeyDown(uint16_t& key, TShiftState shift) { TDropDownBox::KeyDown(key, shift); }

void TListCombo::CancelDropDown() {
  if (Popup() == listPopup_)
    SetText(listPopup_->SavedText());
  else if (Popup() == calcPopup_)
    SetText(calcPopup_->CalcSavedDisplay());
  // Calls the base directly, because this class's own CloseUp would set the text a second time.
  TDropDownBox::CloseUp(false);
}

void TListCombo::DoExit() {
  // Calculator text that fails the number check is replaced by "0" before the base class handles
  // the exit.
  if (Popup() == calcPopup_ && !IsFloatInRange(GetText(), 0, 0)) {
    TakeFocusBack();
    SetText("0");
  }
  TDropDownBox::DoExit();
}
