/*
 * Draws a text label with optional borders, 3D copies and rotation, and keeps its size and colours
 * in step with its settings. Setters store a value and, where the picture changes, ask for a
 * paint; a change to the text's extent goes through AdjustBounds first. paintEvent draws the
 * borders, then hands over to the straight, flat or curved routine, which share DrawnText and
 * TextCopies. The text colour comes from drawingColor_, which FontChanged, SetBlinking and the
 * shared timer's Tick keep current. Labels join one global blink list in their constructor and
 * leave it in their destructor, so the list is there only while a label exists.
 */
#include "zephlabel.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLayout>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "colors.h"
#include "qtext.h"

namespace {

// Nearest integer, halves to the even neighbour.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// The sign of % follows the dividend in C++, so a negative remainder is lifted by one turn: -90
// gives 270, 725 gives 5, -360 gives 0.
int NormalizeAngle(int angle) {
  int a = angle % 360;
  return a < 0 ? a + 360 : a;
}

QRect LabelTextRect(const QRect& client, const TLabelFrame& f, bool withBorderWidth) {
  int l = client.left(), t = client.top();
  // r and b are exclusive edges, one past the last pixel. The subtraction of 1 at the end turns
  // them back into QRect's inclusive corners: a client 100 wide at 0 with BorderWidth 2 gives
  // columns 2 to 97.
  int r = client.left() + client.width(), b = client.top() + client.height();
  if (f.FrameSides & sdLeft) ++l;
  if (f.FrameSides & sdTop) ++t;
  if (f.FrameSides & sdRight) --r;
  if (f.FrameSides & sdBottom) --b;
  if (withBorderWidth) {
    l += f.BorderWidth;
    t += f.BorderWidth;
    r -= f.BorderWidth;
    b -= f.BorderWidth;
  }
  // Both bevels sit on the same sides, so their widths are added once and taken off together.
  const int w = FrameStyleWidth(f.BorderOuter, f.BevelWidth) + FrameStyleWidth(f.BorderInner, f.BevelWidth);
  if (f.BorderSides & sdLeft) l += w;
  if (f.BorderSides & sdTop) t += w;
  if (f.BorderSides & sdRight) r -= w;
  if (f.BorderSides & sdBottom) b -= w;
  return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

TFlatOrigin FlatRotationOrigin(int angle, TAlignment align, const QRect& rc, int w, int h, int d, QPoint p) {
  // Edges as the original counted them: right and bottom exclusive.
  const int left = rc.left(), top = rc.top();
  const int right = rc.left() + rc.width(), bottom = rc.top() + rc.height();
  // The quarter turn makes cos(s) equal to -sin(angle) and sin(s) equal to cos(angle). The
  // baseline thus moves a quarter of the text height away from the pivot, towards the letters'
  // feet, which brings the letters' middle near the pivot. At 45 degrees with h 16, q is 4 and the
  // shift is 3 right and 3 down.
  const double s = (angle + 90) * kPi / 180.0;
  const double q = h / 4.0;
  const int cx = p.x() - RoundEven(std::cos(s) * q);
  switch (angle) {
    case 0: {
      const int y = p.y() - h / 2;
      if (align == taCenter) return {QPoint(p.x(), y), anTopCentre};
      // Both side alignments stay d pixels away from their edge, the room a shadow copy needs.
      return {QPoint(align == taRightJustify ? right - w - d : left + d, y), anTopLeft};
    }
    // Text runs upwards from its origin here, so left alignment starts at the bottom and right
    // alignment starts w below the top end. With bottom 100 and w 40, a centred caption starts at
    // y 70 and ends at 30.
    case 90: {
      int y = align == taCenter ? bottom - (bottom - w) / 2 : align == taRightJustify ? top + w + d : bottom - d;
      return {QPoint(cx, y), anBaselineLeft};
    }
    // The text is upside down and runs leftwards: left alignment starts at the right edge, and the
    // baseline lies above the pivot because the letters hang below it.
    case 180: {
      int x = align == taCenter ? right - (right - w) / 2 : align == taRightJustify ? left + w : right - d;
      return {QPoint(x, p.y() - h / 4), anBaselineLeft};
    }
    // Text runs downwards, so left alignment starts at the top.
    case 270: {
      int y = align == taCenter ? (bottom - w) / 2 : align == taRightJustify ? bottom - w - d : top + d;
      return {QPoint(cx, y), anBaselineLeft};
    }
    // Any other angle ignores the alignment and centres the caption on the pivot.
    default:
      return {QPoint(cx, p.y() + RoundEven(std::sin(s) * q)), anBaselineCentre};
  }
}

// ---------------------------------------------------------------------------
// Blink list

namespace {
TBlinkList* gBlinkList = nullptr;
}

TBlinkList* TBlinkList::Instance() { return gBlinkList; }

TBlinkList::TBlinkList() {
  // The connection ends with timer_, which is a member, so the captured this cannot outlive the
  // list.
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  timer_.start(off_);
}

// The first label creates the list. Since the last one deletes it, intervals set earlier are lost
// at that point and a later list starts again from the defaults.
void TBlinkList::Join(TZephLabel* label) {
  if (!gBlinkList) gBlinkList = new TBlinkList;
  gBlinkList->members_.push_back(label);
}

void TBlinkList::Leave(TZephLabel* label) {
  if (!gBlinkList) return;
  auto& m = gBlinkList->members_;
  m.erase(std::remove(m.begin(), m.end(), label), m.end());
  if (m.empty()) {
    delete gBlinkList;
    gBlinkList = nullptr;
  }
}

void TBlinkList::Tick() {
  phase_ = phase_ == 1 ? 0 : 1;
  // The new phase decides how long it will last, so the flip has to come first.
  const uint16_t next = phase_ == 1 ? on_ : off_;
  if (next == 0) {
    // A zero interval would spin: stop, and let the labels show their colour.
    timer_.stop();
    // Phase 0 makes the loop below hand every blinking label its normal colour, whichever interval
    // was zero.
    phase_ = 0;
  } else {
    timer_.start(next);
  }
  // A label may be destroyed by a handler of its repaint: walk a copy.
  const std::vector<TZephLabel*> members = members_;
  for (TZephLabel* l : members)
    if (std::find(members_.begin(), members_.end(), l) != members_.end() && l->Blinking())
      l->BlinkStateChanged(phase_ != 0);
}

// A running timer is left alone, so a changed interval takes effect when Tick next arms that
// phase. A stopped one starts only when both intervals are non-zero; setting just one of two zero
// intervals is not enough.
void TBlinkList::Resume() {
  if (timer_.isActive()) return;
  if (on_ == 0 || off_ == 0) return;
  timer_.start(phase_ == 1 ? on_ : off_);
}

void TBlinkList::SetIntervalOn(uint16_t ms) {
  on_ = ms;
  Resume();
}

void TBlinkList::SetIntervalOff(uint16_t ms) {
  off_ = ms;
  Resume();
}

// ---------------------------------------------------------------------------
// Label

TZephLabel::TZephLabel(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setFont(DefaultControlFont());
  // The four colours start equal, so a blink or fly-by that ends before any colour was set returns
  // to the default.
  normalColor_ = drawingColor_ = savedFontColor_ = fontColor_;
  TBlinkList::Join(this);
}

TZephLabel::~TZephLabel() { TBlinkList::Leave(this); }

void TZephLabel::SetCaption(const std::string& s) {
  if (s == caption_) return;
  caption_ = s;
  AdjustBounds();
  repaint();
}

void TZephLabel::SetAlignment(TAlignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  update();
}

void TZephLabel::SetLayout(TTextLayout l) {
  if (l == layout_) return;
  layout_ = l;
  update();
}

void TZephLabel::SetWordWrap(bool b) {
  if (b == wordWrap_) return;
  wordWrap_ = b;
  AdjustBounds();
  update();
}

void TZephLabel::SetShowAccelChar(bool b) {
  if (b == showAccelChar_) return;
  showAccelChar_ = b;
  AdjustBounds();
  update();
}

void TZephLabel::SetTransparent(bool b) {
  if (b == transparent_) return;
  transparent_ = b;
  update();
}

void TZephLabel::SetAutoSize(bool b) {
  if (b == autoSize_) return;
  autoSize_ = b;
  AdjustBounds();
}

void TZephLabel::SetColor(TColor c) {
  // The same colour still counts while the parent's is in use: it ends parentColor_ and makes
  // paintEvent fill the background.
  if (c == color_ && !parentColor_) return;
  color_ = c;
  parentColor_ = false;
  update();
}

void TZephLabel::SetFontColor(TColor c) {
  if (c == fontColor_) return;
  fontColor_ = c;
  FontChanged();
}

void TZephLabel::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::FontChange) FontChanged();
  if (e->type() == QEvent::EnabledChange) update();
}

// Reached both from a Qt font change and from SetFontColor. While the label blinks, drawingColor_
// belongs to BlinkStateChanged and is not touched here.
void TZephLabel::FontChanged() {
  if (!blinking_) normalColor_ = drawingColor_ = fontColor_;
  // Only scalable fonts are rotated, so a switch to another kind drops the angle.
  if (angle_ != 0 && !IsTrueTypeFont()) angle_ = 0;
  AdjustBounds();
  update();
}

bool TZephLabel::IsTrueTypeFont() const {
  const QFontInfo info(font());
  return QFontDatabase::isSmoothlyScalable(info.family(), info.styleName());
}

void TZephLabel::ChangeFontToArial() {
  QFont f = font();
  f.setFamily("Arial");
  setFont(f);
}

void TZephLabel::SetTextStyle(TTextStyle s) {
  if (s == textStyle_) return;
  textStyle_ = s;
  update();
}

void TZephLabel::SetLightTextStyle(bool b) {
  if (b == lightTextStyle_) return;
  lightTextStyle_ = b;
  update();
}

void TZephLabel::SetHighlightColor(TColor c) {
  if (c == highlightColor_) return;
  highlightColor_ = c;
  update();
}

void TZephLabel::SetShadowColor(TColor c) {
  if (c == shadowColor_) return;
  shadowColor_ = c;
  update();
}

void TZephLabel::SetShadowDepth(int d) {
  if (d == shadowDepth_) return;
  shadowDepth_ = d;
  update();
}

void TZephLabel::SetAngle(int a) {
  if (a == angle_) return;
  angle_ = NormalizeAngle(a);
  if (angle_ != 0) {
    // Sizing goes off before the font may change: setFont comes back through changeEvent and
    // FontChanged to AdjustBounds, which would otherwise fit the label to unrotated text.
    autoSize_ = false;
    if (!IsTrueTypeFont()) ChangeFontToArial();
    // paintEvent picks the routine by rotation_ alone; with roNone the angle would have no effect.
    // A curve stays a curve and takes the angle as its starting point.
    if (rotation_ == roNone) rotation_ = roFlat;
  }
  update();
}

// Changing to roFlat resets the angle, so a caller coming from a curve sets the angle afterwards.
// Changing to roCurve keeps it.
void TZephLabel::SetRotation(TRotation r) {
  if (r == rotation_) return;
  if (r != roNone && !IsTrueTypeFont()) ChangeFontToArial();
  rotation_ = r;
  if (r == roNone) angle_ = 0;
  if (r == roFlat) {
    angle_ = 0;
    centerPoint_ = cpCenter;
  }
  update();
}

void TZephLabel::SetCenterPoint(TCenterPoint c) {
  if (c == centerPoint_) return;
  centerPoint_ = c;
  update();
}

// Serves widths and colours alike. sizeHint measures the text without borders, so a label that
// sized itself would leave them no room; a changed value therefore ends automatic sizing, while an
// equal one leaves it on.
void TZephLabel::SetBorderValue(int& field, int value) {
  if (field == value) return;
  autoSize_ = false;
  field = value;
  update();
}

void TZephLabel::SetFrameSides(TSides s) {
  if (s == frame_.FrameSides) return;
  autoSize_ = false;
  frame_.FrameSides = s;
  update();
}

void TZephLabel::SetBorderOuter(TFrameStyle s) {
  if (s == frame_.BorderOuter) return;
  autoSize_ = false;
  frame_.BorderOuter = s;
  update();
}

void TZephLabel::SetBorderInner(TFrameStyle s) {
  if (s == frame_.BorderInner) return;
  autoSize_ = false;
  frame_.BorderInner = s;
  update();
}

void TZephLabel::SetBorderSides(TSides s) {
  if (s == frame_.BorderSides) return;
  autoSize_ = false;
  frame_.BorderSides = s;
  update();
}

void TZephLabel::SetBorderWidth(int w) { SetBorderValue(frame_.BorderWidth, w); }
void TZephLabel::SetBevelWidth(int w) { SetBorderValue(frame_.BevelWidth, w); }

void TZephLabel::SetBorderColor(TColor c) { SetBorderValue(borderColor_, c); }
void TZephLabel::SetBorderHighlight(TColor c) { SetBorderValue(borderHighlight_, c); }
void TZephLabel::SetBorderShadow(TColor c) { SetBorderValue(borderShadow_, c); }

void TZephLabel::SetFlatColor(TColor c) {
  if (c == flatColor_) return;
  flatColor_ = c;
  update();
}

// Switching on changes nothing visible until the next Tick reaches this label. Switching off
// restores the normal colour at once, since Tick skips labels that don't blink.
void TZephLabel::SetBlinking(bool b) {
  if (b == blinking_) return;
  blinking_ = b;
  if (!b) {
    drawingColor_ = normalColor_;
    repaint();
  }
}

// drawingColor_ was chosen when the phase arrived, so a new blink colour shows from the next on
// phase.
void TZephLabel::SetBlinkColor(TColor c) {
  if (c == blinkColor_) return;
  blinkColor_ = c;
  update();
}

// Instance() is not null in these four methods, because this label joined the list in its
// constructor.
uint16_t TZephLabel::BlinkIntervalOn() const { return TBlinkList::Instance()->IntervalOn(); }
uint16_t TZephLabel::BlinkIntervalOff() const { return TBlinkList::Instance()->IntervalOff(); }
void TZephLabel::SetBlinkIntervalOn(uint16_t ms) { TBlinkList::Instance()->SetIntervalOn(ms); }
void TZephLabel::SetBlinkIntervalOff(uint16_t ms) { TBlinkList::Instance()->SetIntervalOff(ms); }

void TZephLabel::BlinkStateChanged(bool on) {
  drawingColor_ = on ? blinkColor_ : normalColor_;
  repaint();
}

void TZephLabel::SetFlyByEnabled(bool b) {
  if (b == flyByEnabled_) return;
  flyByEnabled_ = b;
  // Only a fly-by colour that is showing is taken back; a colour set while
  // the mouse was away stays.
  if (!b && flyByShown_) {
    flyByShown_ = false;
    SetFontColor(savedFontColor_);
  }
  update();
}

void TZephLabel::SetFlyByColor(TColor c) {
  if (c == flyByColor_) return;
  flyByColor_ = c;
  update();
}

void TZephLabel::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  // The flyByShown_ test keeps a second enter without a leave from saving the fly-by colour as the
  // one to restore.
  if (flyByEnabled_ && !flyByShown_) {
    savedFontColor_ = fontColor_;
    flyByShown_ = true;
    SetFontColor(flyByColor_);
  }
  DoMouseEnter();
}

void TZephLabel::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  if (flyByEnabled_ && flyByShown_) {
    flyByShown_ = false;
    SetFontColor(savedFontColor_);
  }
  DoMouseLeave();
}

void TZephLabel::DoMouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TZephLabel::DoMouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TZephLabel::AdjustTextRect(QRect& r, bool withBorderWidth) const { r = LabelTextRect(r, frame_, withBorderWidth); }

// The cut is made on cp1251 bytes, one per character, before the conversion. A shorter or empty
// caption passes whole.
QString TZephLabel::DrawnText() const { return ToQString(std::string_view(caption_).substr(0, 255)); }

// sizeHint and DrawStraightText both use these flags, so text is measured with the same wrapping
// as it is drawn. The vertical flag is always top; DrawStraightText applies layout_ by moving the
// rectangle.
int TZephLabel::TextFlags() const {
  int f = Qt::TextExpandTabs | Qt::AlignTop;
  f |= alignment_ == taCenter ? Qt::AlignHCenter : alignment_ == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
  if (wordWrap_) f |= Qt::TextWordWrap;
  if (showAccelChar_) f |= Qt::TextShowMnemonic;
  return f;
}

QSize TZephLabel::sizeHint() const {
  const QFontMetrics fm(font());
  // Wrapped text is measured at the present width and only its height can grow. Unwrapped text
  // gets a width large enough not to limit it.
  const QRect br = fm.boundingRect(QRect(0, 0, wordWrap_ ? width() : 10000, 10000), TextFlags(), DrawnText());
  // An empty caption still gets one line of height and a width of 1.
  return QSize(qMax(br.width(), 1), qMax(br.height(), fm.height()));
}

namespace {

// Searches nested layouts too. An item that holds no layout gives null, which ends the recursion.
bool LayoutHolds(const QLayout* layout, const QWidget* w) {
  if (layout == nullptr) return false;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == w) return true;
    if (LayoutHolds(item->layout(), w)) return true;
  }
  return false;
}

}  // namespace

void TZephLabel::AdjustBounds() {
  if (!autoSize_) return;
  // A layout owns the geometry of its widgets: it is asked to place the
  // label anew, so a grown caption gets room and a shrunk one keeps the cell.
  if (parentWidget() != nullptr && LayoutHolds(parentWidget()->layout(), this)) {
    updateGeometry();
    return;
  }
  const QSize s = sizeHint();
  int x = this->x();
  // Without word wrap the right edge stays put: at x 100 and width 80, a new width of 50 moves x
  // to 130, and the edge remains at 180.
  if (alignment_ == taRightJustify) x += width() - s.width();
  setGeometry(x, y(), wordWrap_ ? width() : s.width(), s.height());
}

// ---------------------------------------------------------------------------
// Painting

void TZephLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();
  // Borders go from the outside in: frame line, outer bevel, BorderWidth ring, inner bevel.
  // LabelTextRect subtracts the same parts, so a change to one needs a matching change in the
  // other.
  DrawSideRings(p, r, frame_.FrameSides, clBlack, clBlack);
  TFrameColors colors;
  colors.Flat = flatColor_;
  colors.Highlight = borderHighlight_;
  colors.Shadow = borderShadow_;
  DrawBorder(p, r, frame_.BorderOuter, frame_.BorderSides, colors, frame_.BevelWidth);
  if (frame_.BorderWidth > 0) DrawSideRings(p, r, frame_.BorderSides, borderColor_, borderColor_, frame_.BorderWidth);
  DrawBorder(p, r, frame_.BorderInner, frame_.BorderSides, colors, frame_.BevelWidth);
  // With the parent's colour nothing is filled: what Qt painted beneath is
  // the parent's own background, whatever it is made of.
  if (!transparent_ && !parentColor_) p.fillRect(r, toQColor(color_));
  p.setFont(font());
  if (rotation_ == roCurve)
    DrawCurvedText(p);
  else if (rotation_ == roFlat)
    DrawFlatText(p);
  else
    DrawStraightText(p);
}

namespace {

// An offset in widget pixels from the main text, and the colour of that copy.
struct TCopy {
  int dx, dy;
  TColor color;
};

// The 3D copies drawn under the main text of an enabled label.
std::vector<TCopy> TextCopies(TTextStyle style, bool light, TColor highlight, TColor shadow, int depth) {
  std::vector<TCopy> c;
  // Raised text has its highlight at the upper left and its shadow at the lower right; recessed
  // text swaps them, and the light variant drops the shadow. The order matters: later copies cover
  // earlier ones, and DrawFlatText clips the main text to the last copy's rectangle.
  switch (style) {
    case tsRaised:
      if (!light) c.push_back({1, 1, shadow});
      c.push_back({-1, -1, highlight});
      break;
    case tsRecessed:
      c.push_back({1, 1, highlight});
      if (!light) c.push_back({-1, -1, shadow});
      break;
    case tsShadow:
      c.push_back({depth, depth, shadow});
      break;
    case tsNormal:
      break;
  }
  return c;
}

}  // namespace

void TZephLabel::DrawStraightText(QPainter& p) {
  QRect r = rect();
  AdjustTextRect(r, true);
  const QString text = DrawnText();
  const int flags = TextFlags();
  if (layout_ != tlTop) {
    const QRect calc = p.fontMetrics().boundingRect(r, flags, text);
    // With height 100, BorderWidth 5, no bevels and text 20 high, the measured bottom is 25 and dy
    // is 70, so bottom layout covers 75 to 95. Centre layout halves dy to 35 and covers 40 to 60.
    const int measuredBottom = r.top() + calc.height();
    int dy = height() - frame_.BorderWidth - measuredBottom;
    if (layout_ == tlCenter) dy /= 2;
    r.translate(0, dy);
  }
  if (alignment_ == taRightJustify) {
    // Right-aligned text steps back by the offset of its lower right copy, so that copy ends where
    // the text would have ended.
    const int shift = textStyle_ == tsShadow ? shadowDepth_ : 1;
    r.translate(-shift, layout_ == tlBottom ? -shift : 0);
  }
  auto draw = [&](int dx, int dy, TColor c) {
    // The clip travels with each copy, so an offset copy is not cut at the main text's edge.
    const QRect at = r.translated(dx, dy);
    p.setClipRect(at);
    p.setPen(toQColor(c));
    p.drawText(at, flags, text);
  };
  if (isEnabled()) {
    for (const TCopy& c : TextCopies(textStyle_, lightTextStyle_, highlightColor_, shadowColor_, shadowDepth_))
      draw(c.dx, c.dy, c.color);
    draw(0, 0, drawingColor_);
  } else {
    // A disabled label drops its style and blink colours for an etched look: a highlight one pixel
    // down and right, with grey text over it.
    draw(1, 1, clBtnHighlight);
    draw(0, 0, clGrayText);
  }
  p.setClipping(false);
}

void TZephLabel::DrawFlatText(QPainter& p) {
  QRect r = rect();
  AdjustTextRect(r, true);
  const QString text = DrawnText();
  const QFontMetrics fm = p.fontMetrics();
  const int w = fm.horizontalAdvance(text);
  const int h = fm.height();
  const int d = textStyle_ == tsShadow ? shadowDepth_ : 0;
  // The pivot is the centre of the whole widget, while the alignment edges come from the inner
  // rectangle.
  const TFlatOrigin o = FlatRotationOrigin(angle_, alignment_, r, w, h, d, QPoint(width() / 2, height() / 2));
  // drawText takes the left end of the baseline, so the other anchors are converted: centred ones
  // go back half the width, top ones go down by the ascent. Both offsets apply in the rotated
  // system.
  const double dx0 = (o.Anchor == anTopCentre || o.Anchor == anBaselineCentre) ? -w / 2.0 : 0.0;
  const double dy0 = (o.Anchor == anTopLeft || o.Anchor == anTopCentre) ? fm.ascent() : 0.0;
  auto out = [&](int dx, int dy, TColor c, const QRect& clip) {
    p.save();
    // The clip is set before the transform and so stays an upright rectangle in widget
    // coordinates.
    p.setClipRect(clip);
    // Moving before rotating keeps dx and dy in screen directions, so a shadow falls to the lower
    // right at any angle. The minus sign below makes positive angles turn counter-clockwise, as Qt
    // turns clockwise.
    p.translate(o.Origin.x() + dx, o.Origin.y() + dy);
    p.rotate(-angle_);
    p.setPen(toQColor(c));
    p.drawText(QPointF(dx0, dy0), text);
    p.restore();
  };
  if (isEnabled()) {
    QRect last = r;
    for (const TCopy& c : TextCopies(textStyle_, lightTextStyle_, highlightColor_, shadowColor_, shadowDepth_)) {
      last = r.translated(c.dx, c.dy);
      out(c.dx, c.dy, c.color, last);
    }
    // At angle 0 a left-aligned caption with shadow depth 2 starts at left + 2, just where this
    // clip begins.
    out(0, 0, drawingColor_, last);
  } else {
    out(1, 1, clBtnHighlight, r);
    out(0, 0, clGrayText, r);
  }
}

void TZephLabel::DrawCurvedText(QPainter& p) {
  const int bw = frame_.BorderWidth;
  const int W = width(), H = height();
  QPoint c;
  switch (centerPoint_) {
    case cpUpperLeft: c = {bw, bw}; break;
    case cpUpperCenter: c = {W / 2, bw}; break;
    case cpUpperRight: c = {W, bw}; break;
    case cpLeftCenter: c = {bw, H / 2}; break;
    case cpCenter: c = {W / 2, H / 2}; break;
    case cpRightCenter: c = {W - bw, H / 2}; break;
    case cpLowerLeft: c = {bw, H - bw}; break;
    case cpLowerCenter: c = {W / 2, H - bw}; break;
    case cpLowerRight: c = {W - bw, H - bw}; break;
  }
  const int b = 2 * bw;
  int rx, ry;
  // The ellipse gets the full extent along an axis where the centre lies at an edge, and half of
  // it where the centre lies in the middle. With 200 by 100 and bw 5, cpCenter gives radii 90 and
  // 40, a corner 190 and 90.
  switch (centerPoint_) {
    case cpUpperCenter:
    case cpLowerCenter: rx = W / 2 - b; ry = H - b; break;
    case cpLeftCenter:
    case cpRightCenter: rx = W - b; ry = H / 2 - b; break;
    case cpCenter: rx = W / 2 - b; ry = H / 2 - b; break;
    default: rx = W - b; ry = H - b; break;
  }
  // No room for a curve: the text goes straight.
  if (rx <= 0 || ry <= 0) {
    DrawStraightText(p);
    return;
  }
  const QString text = DrawnText();
  const QFontMetrics fm = p.fontMetrics();
  const int h = fm.height();
  // The angle per letter in radians, the same for wide and narrow letters. A 'w' of 8 pixels and
  // rx 100 give 0.1, about 5.7 degrees. The check above has already ruled out a zero rx.
  const double step = (fm.horizontalAdvance(QChar('w')) + 2) / static_cast<double>(rx);
  double a = angle_ * kPi / 180.0;
  const std::vector<TCopy> copies =
      TextCopies(textStyle_, lightTextStyle_, highlightColor_, shadowColor_, shadowDepth_);
  for (const QChar ch : text) {
    // The angle counts counter-clockwise from the top: 0 puts a letter straight above the centre,
    // 90 degrees to its left. The baseline runs one text height inside the ellipse, leaving room
    // for the letters.
    const int x = c.x() - RoundEven(std::sin(a) * (rx - h));
    const int y = c.y() - RoundEven(std::cos(a) * (ry - h));
    // Degrees rounded to tenths: 0.1 radian becomes 57 tenths, or 5.7.
    const double deg = RoundEven(a * 1800.0 / kPi) / 10.0;
    const QString s(ch);
    const double half = fm.horizontalAdvance(s) / 2.0;
    auto out = [&](int dx, int dy, TColor col) {
      p.save();
      p.translate(x + dx, y + dy);
      p.rotate(-deg);
      p.setPen(toQColor(col));
      // Starting half its width to the left centres the letter on its point of the curve.
      p.drawText(QPointF(-half, 0), s);
      p.restore();
    };
    for (const TCopy& cp : copies) out(cp.dx, cp.dy, cp.color);
    if (isEnabled()) {
      out(0, 0, drawingColor_);
    } else {
      out(1, 1, clBtnHighlight);
      out(0, 0, clGrayText);
    }
    // A falling angle moves clockwise, so the text reads from left to right across the top.
    a -= step;
  }
}
