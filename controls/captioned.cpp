/*
 * Gives a widget a title band by filtering its events, so the host needs no painting or mouse code
 * for the band. TCaptionBand holds the options, colours, text and drag state; a change to one of
 * them ends in UpdateCaptionFrame, which makes room for the band and asks for a repaint. A plain
 * frame gets that room through its contents margins, while a scroll area is told through
 * OnFrameChanged and sets viewport margins itself. The panel, list box and memo each create their
 * band in their constructor and add their own edge, bevel or focus painting after the band has
 * been painted.
 */
#include "captioned.h"

#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>

#include "colors.h"
#include "cp1251.h"
#include "qtext.h"

// ocNoCaption is tested first, so it wins over ocSmallCaption when both bits are set.
QMargins CaptionNonClientMargins(TZephComponentOptions options) {
  if (options & ocNoCaption) return {};
  const int cap = (options & ocSmallCaption) ? metrics::CYSmCaption : metrics::CYCaption;
  return QMargins(metrics::CXDlgFrame, metrics::CYDlgFrame + cap, metrics::CXDlgFrame, metrics::CYDlgFrame);
}

// The height is one row less than the caption height that CaptionNonClientMargins reserves; Paint
// fills that spare row in button face.
QRect CaptionBandRect(QSize size, TZephComponentOptions options) {
  if (options & ocNoCaption) return {};
  const int cap = (options & ocSmallCaption) ? metrics::CYSmCaption : metrics::CYCaption;
  return QRect(metrics::CXDlgFrame, metrics::CYDlgFrame, size.width() - 2 * metrics::CXDlgFrame, cap - 1);
}

// ---------------------------------------------------------------------------

TCaptionBand::TCaptionBand(QFrame* host)
    : QObject(host), host_(host), area_(qobject_cast<QAbstractScrollArea*>(host)) {
  // From here on each host event passes through eventFilter before the host sees it. The band
  // stays inert at first, because options_ starts as ocNoCaption.
  host_->installEventFilter(this);
}

void TCaptionBand::SetOptions(TZephComponentOptions o) {
  if (o == options_) return;
  options_ = o;
  // A drag must not outlive the change: with ocNoCaption the filter returns early and would never
  // see the release that ends it.
  dragging_ = false;
  UpdateCaptionFrame();
}

void TCaptionBand::SetCaptionColor(TColor c) {
  if (c == captionColor_) return;
  captionColor_ = c;
  UpdateCaptionFrame();
}

void TCaptionBand::SetCaptionTextColor(TColor c) {
  if (c == captionTextColor_) return;
  captionTextColor_ = c;
  UpdateCaptionFrame();
}

void TCaptionBand::SetText(const std::string& s) {
  // The cut comes before the comparison, so setting the same overlong text twice still counts as
  // no change.
  const std::string v = CutTo(s, 255);
  if (v == text_) return;
  text_ = v;
  UpdateCaptionFrame();
}

QRect TCaptionBand::BandRect() const { return CaptionBandRect(host_->size(), options_); }

void TCaptionBand::UpdateCaptionFrame() {
  const QMargins nc = CaptionNonClientMargins(options_);
  if (!area_ && nc != applied_) {
    // The host's frame keeps its own width inside the non-client part.
    const QMargins m = host_->contentsMargins() - applied_ + nc;
    // Remembering the band's share lets the next change take out exactly that much and keep the
    // rest. With a top margin of 24 of which 22 was applied, a new share of 18 gives 24 - 22 + 18
    // = 20.
    applied_ = nc;
    host_->setContentsMargins(m);
  }
  // This runs before the layout request is posted, so the area already has its new viewport
  // margins when it lays itself out.
  if (OnFrameChanged) OnFrameChanged();
  if (area_) {
    WatchScrollBars();
    // The area lays its scroll bars out again; they are placed after it.
    QCoreApplication::postEvent(host_, new QEvent(QEvent::LayoutRequest));
  }
  host_->update();
}

// Finds the widgets that hold the scroll bars and moves the event filter to them when they differ
// from the ones already watched. It can be called repeatedly, and is, on each frame update and
// each show.
void TCaptionBand::WatchScrollBars() {
  QWidget* v = area_->verticalScrollBar()->parentWidget();
  QWidget* h = area_->horizontalScrollBar()->parentWidget();
  if (v == host_ || h == host_) return;  // no containers to place
  if (v != vbar_) {
    if (vbar_) vbar_->removeEventFilter(this);
    vbar_ = v;
    if (vbar_) vbar_->installEventFilter(this);
  }
  if (h != hbar_) {
    if (hbar_) hbar_->removeEventFilter(this);
    hbar_ = h;
    if (hbar_) hbar_->installEventFilter(this);
  }
}

namespace {

// Reads a scroll area's viewport margins, which Qt keeps protected.
struct TViewportMarginsReader : QAbstractScrollArea {
  // Protected access is granted because the member is named through the derived struct. The
  // pointer's type still belongs to QAbstractScrollArea, where the method is declared, so it can
  // be applied to any area and no reader object is ever created.
  static QMargins Of(const QAbstractScrollArea* a) {
    return (a->*(&TViewportMarginsReader::viewportMargins))();
  }
};

}  // namespace

void TCaptionBand::PlaceScrollBars() {
  // setGeometry below sends Move and Resize events that come back through eventFilter to this
  // method; placing_ stops that recursion.
  if (!area_ || placing_ || (options_ & ocNoCaption) || !vbar_ || !hbar_) return;
  // The area puts its scroll bars at its own edges; with a band they belong
  // inside the viewport margins, below the band.
  placing_ = true;
  const QMargins vm = TViewportMarginsReader::Of(area_);
  const QRect client = host_->rect().marginsRemoved(vm);
  // isVisibleTo ignores whether the host itself is shown, so the bars are placed correctly even
  // before the host appears.
  const bool v = vbar_->isVisibleTo(host_), h = hbar_->isVisibleTo(host_);
  const int vw = v ? vbar_->width() : 0, hh = h ? hbar_->height() : 0;
  // QRect::right() is the last column inside, hence the + 1. With client.left() 3, a width of 100
  // and a bar 17 wide, right() is 102 and the bar starts at 86, covering 86 to 102. When both bars
  // show, each is shortened by the other's thickness and the corner stays free.
  if (v) vbar_->setGeometry(client.right() + 1 - vw, client.top(), vw, client.height() - hh);
  if (h) hbar_->setGeometry(client.left(), client.bottom() + 1 - hh, client.width() - vw, hh);
  placing_ = false;
}

void TCaptionBand::Paint(QPainter& p) const {
  if (options_ & ocNoCaption) return;
  const QSize size = host_->size();
  // Dialog frame: a raised 3D edge and a ring of button face.
  QRect r(QPoint(0, 0), size);
  DrawBorder(p, r, fsRaised, sdAll, TFrameColors());
  DrawSideRings(p, r, sdAll, clBtnFace, clBtnFace);
  const QRect band = BandRect();
  // The line under the band belongs to the frame.
  p.fillRect(QRect(band.left(), band.bottom() + 1, band.width(), 1), toQColor(clBtnFace));
  p.fillRect(band, toQColor(captionColor_));
  p.save();
  // The clip cuts a long caption off at the band's edge; save and restore keep the clip, font and
  // pen from leaking to the caller's painter.
  p.setClipRect(band);
  p.setFont(CaptionFont(options_ & ocSmallCaption));
  p.setPen(toQColor(captionTextColor_));
  p.drawText(band.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ToQString(text_));
  p.restore();
}

bool TCaptionBand::eventFilter(QObject* watched, QEvent* event) {
  if (options_ & ocNoCaption) return QObject::eventFilter(watched, event);
  if (watched == vbar_ || watched == hbar_) {
    const QEvent::Type t = event->type();
    if (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show) PlaceScrollBars();
    // Returning false lets the container handle the event as usual; only its geometry is
    // corrected.
    return false;
  }
  if (watched != host_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Show:
      if (area_) WatchScrollBars();
      break;
    case QEvent::Paint: {
      // The painter lives only inside this case, so it is closed before the host opens its own on
      // the same widget.
      QPainter p(host_);
      Paint(p);
      return false;  // the host paints its own frame and contents next
    }
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(event);
      // Never maximise or restore: a double click on the band does nothing.
      if (BandRect().contains(me->position().toPoint())) return true;
      break;
    }
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(event);
      // A press in the band is swallowed whatever the button or drag option, so the host never
      // takes it for a click on its contents.
      if (!BandRect().contains(me->position().toPoint())) break;
      if (!(options_ & ocNoDragUsingCaption) && me->button() == Qt::LeftButton) {
        dragging_ = true;
        // Global coordinates are needed because the host moves under the cursor, which would shift
        // local positions during the drag.
        dragStartGlobal_ = me->globalPosition().toPoint();
        dragStartPos_ = host_->pos();
      }
      return true;
    }
    case QEvent::MouseMove: {
      if (!dragging_) break;
      auto* me = static_cast<QMouseEvent*>(event);
      // The offset is taken from the start of the drag, not from the last move, so no error builds
      // up. A host at (10, 10) pressed at global (200, 100) and dragged to (215, 95) goes to (25,
      // 5).
      host_->move(dragStartPos_ + (me->globalPosition().toPoint() - dragStartGlobal_));
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (dragging_) {
        dragging_ = false;
        return true;
      }
      if (BandRect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) return true;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

TZephPanel::TZephPanel(QWidget* parent) : QFrame(parent), band_(new TCaptionBand(this)) {
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
  SetColor(clBtnFace);
  band_->SetCaptionColor(clActiveCaption);
  band_->SetCaptionTextColor(clInactiveCaptionText);
  ApplyBevels();
}

void TZephPanel::SetTextAlign(TAlignment a) {
  if (a == textAlign_) return;
  textAlign_ = a;
  update();
}

// There is no early return for an equal colour: the constructor passes the value color_ already
// has and relies on the palette being set.
void TZephPanel::SetColor(TColor c) {
  color_ = c;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, toQColor(c));
  setPalette(pal);
  update();
}

void TZephPanel::SetBevelOuter(TPanelBevel b) {
  if (b == bevelOuter_) return;
  bevelOuter_ = b;
  ApplyBevels();
}

void TZephPanel::SetBevelInner(TPanelBevel b) {
  if (b == bevelInner_) return;
  bevelInner_ = b;
  ApplyBevels();
}

// Reserves one pixel per bevel in use: a raised outer bevel alone gives 1, both bevels give 2. A
// Box frame with QFrame's initial plain shadow is exactly as thick as its line width.
void TZephPanel::ApplyBevels() {
  // The bevels are drawn by paintEvent; the frame only reserves their width.
  const int w = (bevelOuter_ != bvNone ? 1 : 0) + (bevelInner_ != bvNone ? 1 : 0);
  setFrameShape(w > 0 ? QFrame::Box : QFrame::NoFrame);
  setLineWidth(w > 0 ? w : 1);
  setMidLineWidth(0);
  band_->UpdateCaptionFrame();
}

// QFrame::paintEvent is not called, so the Box shape is never drawn. frameRect() already lies
// inside the contents margins taken by the band, so the bevels start within the dialog frame.
void TZephPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = frameRect();
  for (TPanelBevel b : {bevelOuter_, bevelInner_}) {
    if (b == bvRaised) DrawSideRings(p, r, sdAll, clBtnHighlight, clBtnShadow);
    if (b == bvLowered) DrawSideRings(p, r, sdAll, clBtnShadow, clBtnHighlight);
  }
}

// ---------------------------------------------------------------------------

namespace {

// A scroll area with a band: no frame of its own, the band's non-client part
// and a sunken edge as viewport margins.
template <class Area, class SetMargins>
void ApplyScrollAreaBand(Area* area, TZephComponentOptions options, SetMargins setMargins) {
  // The margin setter comes in as a callable because setViewportMargins is protected and can only
  // be reached from inside the control's class.
  const QMargins nc = CaptionNonClientMargins(options);
  if (nc.isNull()) {
    area->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setMargins(QMargins());
  } else {
    area->setFrameStyle(QFrame::NoFrame);
    const int e = metrics::CXEdge;
    // The extra width is where PaintScrollAreaEdge draws. If the non-client margins were 3, 22, 3,
    // 3 and the edge 2, the viewport margins would be 5, 24, 5, 5.
    setMargins(nc + QMargins(e, e, e, e));
  }
}

void PaintScrollAreaEdge(QWidget* area, TZephComponentOptions options) {
  if (options & ocNoCaption) return;
  QPainter p(area);
  QRect r = area->rect().marginsRemoved(CaptionNonClientMargins(options));
  DrawBorder(p, r, fsLowered, sdAll, TFrameColors());
}

}  // namespace

TZephListBox::TZephListBox(QWidget* parent) : QListWidget(parent), band_(new TCaptionBand(this)) {
  band_->OnFrameChanged = [this] { ApplyBand(); };
  // Both colours equal the band's initial ones, so these setters return at once and the list keeps
  // its ordinary frame until a later change runs ApplyBand.
  band_->SetCaptionColor(clInactiveCaption);
  band_->SetCaptionTextColor(clInactiveCaptionText);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TZephListBox::ApplyBand() {
  ApplyScrollAreaBand(this, band_->Options(), [this](const QMargins& m) { setViewportMargins(m); });
}

// The edge is painted here and not in paintEvent, because a scroll area's paintEvent serves its
// viewport; painting of the outer widget passes through event(). The band has been painted by the
// filter before this runs.
bool TZephListBox::event(QEvent* e) {
  const bool r = QListWidget::event(e);
  if (e->type() == QEvent::Paint) PaintScrollAreaEdge(this, band_->Options());
  return r;
}

QRect TZephListBox::EmptyFocusRect() const { return QRect(0, 0, viewport()->width(), fontMetrics().height() + 2); }

void TZephListBox::EmptyFocusRepaint() {
  // Only an empty list draws its own focus mark, so with items there is nothing to refresh.
  if (count() == 0) InvalidateControlRect(viewport(), EmptyFocusRect(), false);
}

void TZephListBox::paintEvent(QPaintEvent* e) {
  QListWidget::paintEvent(e);
  if (count() != 0 || !hasFocus()) return;
  // An empty list still shows where the focus is: a dotted rectangle where
  // its first item would stand.
  QPainter p(viewport());
  QPen pen(palette().color(QPalette::Text));
  pen.setStyle(Qt::DotLine);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // A one-pixel pen covers one column and row more than the rectangle's size, so 99 by 17 is drawn
  // to fill 100 by 18.
  p.drawRect(EmptyFocusRect().adjusted(0, 0, -1, -1));
}

void TZephListBox::focusInEvent(QFocusEvent* e) {
  QListWidget::focusInEvent(e);
  EmptyFocusRepaint();
}

void TZephListBox::focusOutEvent(QFocusEvent* e) {
  QListWidget::focusOutEvent(e);
  EmptyFocusRepaint();
}

// ---------------------------------------------------------------------------

TZephMemo::TZephMemo(QWidget* parent) : QTextEdit(parent), band_(new TCaptionBand(this)) {
  // The callback must be in place before the colours are set, since a colour change calls it.
  band_->OnFrameChanged = [this] { ApplyBand(); };
  setAcceptRichText(false);
  // Tab moves the focus on: a memo never takes TAB characters in.
  setTabChangesFocus(true);
  band_->SetCaptionColor(clActiveCaption);
  band_->SetCaptionTextColor(clInactiveCaptionText);
  ApplyAlignment();
}

void TZephMemo::ApplyBand() {
  ApplyScrollAreaBand(this, band_->Options(), [this](const QMargins& m) { setViewportMargins(m); });
}

bool TZephMemo::event(QEvent* e) {
  const bool r = QTextEdit::event(e);
  if (e->type() == QEvent::Paint) PaintScrollAreaEdge(this, band_->Options());
  return r;
}

void TZephMemo::SetTextAlign(TAlignment a) {
  if (a == textAlign_) return;
  textAlign_ = a;
  ApplyAlignment();
}

void TZephMemo::SetAlignment(TAlignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  ApplyAlignment();
}

Qt::Alignment TZephMemo::EffectiveAlignment() const {
  // Centre is tested across both properties before right, so taRightJustify in one and taCenter in
  // the other gives centre.
  if (textAlign_ == taCenter || alignment_ == taCenter) return Qt::AlignHCenter;
  if (textAlign_ == taRightJustify || alignment_ == taRightJustify) return Qt::AlignRight;
  return Qt::AlignLeft;
}

void TZephMemo::ApplyAlignment() {
  // Starting from the current option keeps its other settings, such as wrapping and tabs.
  QTextOption opt = document()->defaultTextOption();
  opt.setAlignment(EffectiveAlignment());
  document()->setDefaultTextOption(opt);
  // Blocks already laid out take the new default only when re-laid out.
  document()->markContentsDirty(0, document()->characterCount());
  viewport()->update();
}

std::string TZephMemo::Text() const {
  std::string s = FromQString(toPlainText());
  std::string out;
  // Each line break adds one byte beyond this reservation: "a\nb" is 3 bytes and comes out as 4.
  out.reserve(s.size());
  for (char c : s) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

void TZephMemo::SetText(const std::string& s) {
  std::string lf;
  lf.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      lf += '\n';
      // Skipping the LF makes a CR LF pair one break: "a\r\nb\rc" becomes "a\nb\nc". The bounds
      // test covers a CR at the very end.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      lf += s[i];
    }
  }
  setPlainText(ToQString(lf));
  ApplyAlignment();
}
