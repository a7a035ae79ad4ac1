/*
 * Implements an edit box with a drop-down pop-up, together with a message-pumping wait and strict
 * number parsing. Keys enter through the edit while the box is closed and through the box while it
 * is open; both routes lead to KeyDown and KeyPress, which open or close the box or feed the
 * pop-up. droppedDown_ changes in DropDown and CloseUp alone, and much of the focus, key and mouse
 * handling depends on it. Mouse events reach the pop-up directly, or through the box when a drag
 * began on its button. SetPopup has to supply a pop-up before DropDown can open anything.
 */
#include "dropdown.h"

#include <QApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QValidator>
#include <charconv>
#include <cmath>

#include "colors.h"
#include "cp1251.h"
#include "qtext.h"

namespace {

// Refuses text with characters cp1251 cannot hold (typed, pasted or composed).
class TCp1251Validator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    // Walks whole code points, so a surrogate pair is looked up once as one character. Empty text
    // passes.
    for (char32_t cp : input.toUcs4())
      if (cp1251::FromUnicode(cp) < 0) return Invalid;
    return Acceptable;
  }
};

// Caps the edit's own length, the text going in and out of the box, and what SetMaxLength may
// allow.
constexpr int kMaxText = 255;

// The local position is worked out from the global one because the pop-up is a window with its own
// origin; the box's coordinates would be wrong there.
QMouseEvent MakeMouseEvent(QEvent::Type type, QWidget* target, const QPointF& global, Qt::MouseButton button,
                           Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  return QMouseEvent(type, target->mapFromGlobal(global), global, button, buttons, mods);
}

TMouseButton ToMouseButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

}  // namespace

// ---------------------------------------------------------------------------

TDropDownControl::TDropDownControl(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) {
  // Qt no longer clears the background, so paintEvent has to cover every pixel; the box therefore
  // fills its whole rectangle first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDropDownControl::SetBorderStyle(uint8_t s) {
  if (s == borderStyle_) return;
  borderStyle_ = s;
  update();
}

void TDropDownControl::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  update();
}

void TDropDownControl::SetEditorKind(int32_t, uint8_t, const char*) {}

// ---------------------------------------------------------------------------

TPopUpControl::TPopUpControl(TDropDownBox* box)
    : TDropDownControl(box, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), box_(box) {
  // Works with the window flags and NoFocus to leave the focus on the box. Were the pop-up to take
  // it, the box's focusOutEvent would close it at once.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  resize(121, 0);
  hide();
}

// The whole pop-up gets a raised edge; an inner rectangle a sunken field in `face`.
void TPopUpControl::DrawPopUpFrame(QPainter& p, const QRect& rc, const QColor& face) {
  // r and b are exclusive, unlike QRect::right() and bottom(): for a 100 by 50 pop-up r is 100 and
  // the black right edge is column 99.
  const int l = rc.left(), t = rc.top(), r = rc.left() + rc.width(), b = rc.top() + rc.height();
  const QColor window = toQColor(clWindow);
  // This case also fills the inside, so draw the frame before any inner field or it wipes them
  // out.
  if (rc == rect()) {
    p.fillRect(QRect(l, t, 1, b - t), window);
    p.fillRect(QRect(l, t, r - l - 1, 1), window);
    p.fillRect(QRect(r - 1, t, 1, b - t), Qt::black);
    p.fillRect(QRect(l + 1, b - 1, r - l - 1, 1), Qt::black);
    p.fillRect(QRect(l + 1, t + 1, r - l - 2, b - t - 2), toQColor(clBtnFace));
    return;
  }
  p.fillRect(rc, face);
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  // A one-pixel outline comes out one wider and higher than the rectangle given, hence the
  // reduction by one.
  p.drawRect(rc.adjusted(0, 0, -1, -1));
  const QColor grey(0x80, 0x80, 0x80);
  // These edges lie one pixel outside rc, so the caller has to leave a margin. A 20 by 10 field at
  // (5,5) gets its grey column at x 4 and its light one at x 25.
  p.fillRect(QRect(l - 1, t - 1, 1, b - t + 2), grey);
  p.fillRect(QRect(l - 1, t - 1, r - l + 1, 1), grey);
  p.fillRect(QRect(r, t - 1, 1, b - t + 2), window);
  p.fillRect(QRect(l, b, r - l + 1, 1), window);
}

void TPopUpControl::PopupKeyDown(uint16_t&, TShiftState) {}
void TPopUpControl::PopupKeyPress(char&) {}

void TPopUpControl::CancelMode() { tracking_ = false; }

void TPopUpControl::BaseMouseDown(QMouseEvent* e) {
  // Set before the handler runs, so Tracking() already answers true there. Other buttons reach the
  // handler without starting to track.
  if (e->button() == Qt::LeftButton && CanPopUp()) tracking_ = true;
  if (OnMouseDown) {
    const QPoint p = e->position().toPoint();
    OnMouseDown(this, ToMouseButton(e->button()), ShiftStateFromQt(e->modifiers(), e->buttons()), p.x(), p.y());
  }
}

void TPopUpControl::BaseMouseUp(QMouseEvent* e) {
  // Cleared first because the handler may be the box's PopupMouseUp, which closes the pop-up.
  tracking_ = false;
  if (OnMouseUp) {
    const QPoint p = e->position().toPoint();
    OnMouseUp(this, ToMouseButton(e->button()), ShiftStateFromQt(e->modifiers(), e->buttons()), p.x(), p.y());
  }
}

void TPopUpControl::mousePressEvent(QMouseEvent* e) { BaseMouseDown(e); }
void TPopUpControl::mouseReleaseEvent(QMouseEvent* e) { BaseMouseUp(e); }
// The pop-up's window class has no double clicks: the second press is a press.
void TPopUpControl::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

// ---------------------------------------------------------------------------

TDropDownEdit::TDropDownEdit(TDropDownBox* box) : QLineEdit(box), box_(box) {
  // The box draws the frame around the edit.
  setFrame(false);
  setMaxLength(kMaxText);
  setValidator(new TCp1251Validator(this));
  setFocusPolicy(Qt::StrongFocus);
}

void TDropDownEdit::keyPressEvent(QKeyEvent* e) {
  // The pointer is only compared, never followed. It is dropped for each new key, since a later
  // event may live at the same address and would be mistaken for the old one.
  box_->passedOn_ = nullptr;
  // A key handler may delete the edit. The guard keeps the second stage and the code after the
  // stages from touching freed members.
  QPointer<TDropDownEdit> self(this);
  const TKeyStageResult r = RunKeyStages(
      *e, [this](uint16_t& k, TShiftState s) { box_->EditKeyDown(k, s); },
      [this, self](char& c) {
        if (self) box_->EditKeyPress(c);
      });
  if (!self) return;
  if (auto rest = ResidualKeyEvent(*e, r)) {
    QLineEdit::keyPressEvent(rest.get());
    // Qt decides on propagation by the original event, so the verdict on the copy is carried back.
    e->setAccepted(rest->isAccepted());
    // A key the edit leaves goes on to the box and its window; the box must
    // not run its stages a second time for it.
    if (!e->isAccepted()) box_->passedOn_ = e;
  } else {
    // Nothing is left of the key; accepting it keeps Qt from offering it to the box.
    e->accept();
  }
}

void TDropDownEdit::keyReleaseEvent(QKeyEvent* e) {
  if (box_->OnKeyUp) {
    // A local copy: a handler that changes it doesn't alter what QLineEdit gets.
    uint16_t key = VirtualKeyFromQt(*e);
    box_->OnKeyUp(this, key, ShiftStateFromQt(e->modifiers()));
  }
  QLineEdit::keyReleaseEvent(e);
}

void TDropDownEdit::mousePressEvent(QMouseEvent* e) {
  if (box_->OnMouseDown) {
    // The position is relative to the edit, whereas the box's own presses report box coordinates.
    const QPoint p = e->position().toPoint();
    box_->OnMouseDown(this, ToMouseButton(e->button()), ShiftStateFromQt(e->modifiers(), e->buttons()), p.x(), p.y());
  }
  QLineEdit::mousePressEvent(e);
}

void TDropDownEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (box_->OnMouseUp) {
    const QPoint p = e->position().toPoint();
    box_->OnMouseUp(this, ToMouseButton(e->button()), ShiftStateFromQt(e->modifiers(), e->buttons()), p.x(), p.y());
  }
  QLineEdit::mouseReleaseEvent(e);
}

// ---------------------------------------------------------------------------

TDropDownBox::TDropDownBox(QWidget* parent)
    : TDropDownControl(parent), edit_(new TDropDownEdit(this)), buttonWidth_(metrics::CXVScroll + 1) {
  setFocusPolicy(Qt::NoFocus);  // the edit is the tab stop
  const QFont f = DefaultControlFont();
  setFont(f);
  edit_->setFont(f);
  resize(145, 24);
  SetColor(clWindow);
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::Base, toQColor(color_));
  pal.setColor(QPalette::Text, toQColor(clWindowText));
  edit_->setPalette(pal);
  textConnection_ = connect(edit_, &QLineEdit::textChanged, this, [this] { Change(); });
  // Listens application-wide because the focus moves between the edit, the box and other widgets,
  // and no single widget's focus events show both ends.
  focusConnection_ =
      connect(qApp, &QApplication::focusChanged, this, [this](QWidget* o, QWidget* n) { FocusChanged(o, n); });
  // A hidden widget gets its resize event only when shown, so the edit is placed here. In a
  // constructor this runs the class's own GetEditRect; a descendant's override first counts at the
  // next layout.
  Relayout();
}

TDropDownBox::~TDropDownBox() {
  // The base destructor still moves the focus and deletes the edit: nothing
  // of this class may run from there.
  disconnect(textConnection_);
  disconnect(focusConnection_);
  if (filterInstalled_) qApp->removeEventFilter(this);
}

std::string TDropDownBox::GetText() const { return CutTo(FromQString(edit_->text()), kMaxText); }

void TDropDownBox::SetText(const std::string& s) {
  // Qt's setText clears the modified flag: set the text, then mark it.
  edit_->setText(ToQString(CutTo(s, kMaxText)));
  edit_->setModified(true);
}

void TDropDownBox::SetColor(TColor c) {
  color_ = c;
  QPalette pal = edit_->palette();
  // The edit paints its own background, so its Base colour has to follow color_ or it would stand
  // out from the box.
  pal.setColor(QPalette::Base, toQColor(c));
  edit_->setPalette(pal);
  update();
}

QFont TDropDownBox::GetFont() const { return edit_->font(); }

void TDropDownBox::SetFont(const QFont& f) {
  // Comes before the resize because MinHeight measures the edit's font.
  edit_->setFont(f);
  if (minSizing_) resize(width(), MinHeight());
  // Needed even after the resize: an unchanged size brings no resize event, and then nothing else
  // would lay the edit out.
  Relayout();
}

void TDropDownBox::SetBorderStyle(uint8_t s) {
  if (s == borderStyle_) return;
  borderStyle_ = s;
  if (minSizing_) resize(width(), MinHeight());
  Relayout();
  update();
}

void TDropDownBox::SetCtl3D(bool b) {
  if (b == ctl3D_) return;
  ctl3D_ = b;
  if (minSizing_) resize(width(), MinHeight());
  Relayout();
  update();
}

bool TDropDownBox::ReadOnly() const { return edit_->isReadOnly(); }
void TDropDownBox::SetReadOnly(bool b) { edit_->setReadOnly(b); }
bool TDropDownBox::TabStop() const { return edit_->focusPolicy() & Qt::TabFocus; }
// Without a tab stop the edit still takes the focus from a click.
void TDropDownBox::SetTabStop(bool b) { edit_->setFocusPolicy(b ? Qt::StrongFocus : Qt::ClickFocus); }
int TDropDownBox::GetMaxLength() const { return edit_->maxLength(); }
// 0, -3 and 300 all become 255; 40 stays 40.
void TDropDownBox::SetMaxLength(int n) { edit_->setMaxLength(n <= 0 || n > kMaxText ? kMaxText : n); }
void TDropDownBox::SelectAll() { edit_->selectAll(); }

int TDropDownBox::MinHeight() const {
  const QFontMetrics sys(DefaultControlFont());
  const QFontMetrics own(edit_->font());
  const int i = qMin(sys.height(), own.height());
  // The quarter is an integer division: with heights of 16 (default font) and 20 (own font) this
  // gives 20 + 4 + CYBorder + 5.
  return own.height() + i / 4 + metrics::CYBorder + 5;
}

void TDropDownBox::SetMinSizing(bool b) {
  if (b == minSizing_) return;
  minSizing_ = b;
  // Only ever grows the box; switching the option off leaves the size as it is.
  if (b && height() < MinHeight()) resize(width(), MinHeight());
}

void TDropDownBox::SetBounds(int x, int y, int w, int h) {
  // Tests the present height, not h. With a minimum of 22, a box at 22 asked for 40 stays at 22;
  // one at 30 asked for 10 is set to 10 and raised to 22 by resizeEvent.
  if (minSizing_ && height() <= MinHeight()) h = MinHeight();
  setGeometry(x, y, w, h);
}

void TDropDownBox::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (minSizing_ && height() < MinHeight()) {
    // The nested resize brings its own resize event, which does the layout; it ends there because
    // the height then equals the minimum.
    resize(width(), MinHeight());
    return;
  }
  Relayout();
}

// Stops short of the button: in a 145 by 24 box with buttonWidth_ 17 the edit covers columns 1 to
// 123, and the click area starts at column 128.
QRect TDropDownBox::GetEditRect() { return QRect(1, 1, width() - buttonWidth_ - 5, height() - 2); }

void TDropDownBox::SetEditRect(const QRect& area) { edit_->setGeometry(area); }

void TDropDownBox::Relayout() { SetEditRect(GetEditRect()); }

QRect TDropDownBox::ButtonHitRect() const {
  // A QRect made from two points includes both: at width 145 and buttonWidth_ 17 it spans columns
  // 128 to 144.
  return QRect(QPoint(width() - buttonWidth_, 1), QPoint(width() - 1, height() - 1));
}

void TDropDownBox::ButtonTracking(const QPoint& p) {
  const bool pressed = QRect(QPoint(width() - buttonWidth_, 0), QPoint(width() - 1, height() - 1)).contains(p);
  if (pressed == buttonPressed_) return;
  buttonPressed_ = pressed;
  // Paints at once rather than through update(), so the pressed look is visible before DropDown
  // goes on to open the pop-up.
  repaint();
}

void TDropDownBox::StopTracking() {
  if (!tracking_) return;
  // A point outside any button rectangle, which draws the button released.
  ButtonTracking(QPoint(-1, -1));
  tracking_ = false;
}

void TDropDownBox::DrawFrame(QPainter& p, const QRect& rect) {
  // Edges as the original drew them: right and bottom exclusive.
  int l = rect.left(), t = rect.top(), r = rect.left() + rect.width(), b = rect.top() + rect.height();
  const QColor white(Qt::white);
  const QColor grey = ctl3D_ ? QColor(0x80, 0x80, 0x80) : white;
  // The order settles the corners: the left edge overpaints the first pixel of the bottom one, and
  // the top edge, drawn last, takes both upper corners. qMax keeps a tiny box from giving negative
  // sizes.
  p.fillRect(QRect(r - 1, t + 1, 1, qMax(0, b - t - 2)), white);  // right edge
  p.fillRect(QRect(l, b - 1, qMax(0, r - l), 1), white);          // bottom edge
  p.fillRect(QRect(l, t + 1, 1, qMax(0, b - t - 1)), grey);       // left edge
  p.fillRect(QRect(l, t, qMax(0, r - l), 1), grey);               // top edge
  if (ctl3D_) {
    // Steps one pixel inwards, so the face ring and the black border below fall inside the outer
    // edges.
    ++l, ++t, --r, --b;
    const QColor face = toQColor(clBtnFace);
    p.fillRect(QRect(l, t, r - l, 1), face);
    p.fillRect(QRect(l, b - 1, r - l, 1), face);
    p.fillRect(QRect(l, t, 1, b - t), face);
    p.fillRect(QRect(r - 1, t, 1, b - t), face);
  }
  // With a single border the fill and the black outline cover the face ring just drawn; that ring
  // stays visible only without a border.
  if (borderStyle_ == 1 && r > l && b > t) {
    p.fillRect(QRect(l, t, r - l, b - t), toQColor(color_));
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(l, t, r - l - 1, b - t - 1));
  }
}

void TDropDownBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), toQColor(color_));
  DrawFrame(p, rect());
  const int cw = width(), ch = height();
  const int l = cw - buttonWidth_ - 2;
  // Two inclusive corners. For 145 by 24 with buttonWidth_ 17 and a border, l is 126 and the face
  // (126,1) to (142,22); the adjustment makes it (132,3) to (142,20), narrower than the area that
  // takes clicks.
  QRect face = borderStyle_ == 1 ? QRect(QPoint(l, 1), QPoint(cw - 3, ch - 2)) : QRect(QPoint(l, 0), QPoint(cw - 2, ch - 1));
  face.adjust(6, 2, 0, -2);
  const bool enabled = isEnabled();
  // A disabled box shows its button unpressed even if buttonPressed_ is still set.
  DrawArrowButton(p, face, akCombo, enabled && buttonPressed_, enabled && buttonPressed_, !enabled);
}

void TDropDownBox::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) update();
}

bool TDropDownBox::IsOwnWidget(const QWidget* w) const {
  if (!w) return false;
  // isAncestorOf stops at window borders, so it misses the pop-up and anything in it; the parent
  // walk below finds those.
  if (w == this || isAncestorOf(w)) return true;
  // Pop-ups are windows of their own, owned by the box.
  for (const QWidget* p = w; p; p = p->parentWidget())
    if (p == this) return true;
  return false;
}

void TDropDownBox::FocusChanged(QWidget*, QWidget* now) {
  if (!now) return;  // the window was deactivated; the focus stays put
  const bool inside = IsOwnWidget(now);
  // Entering and leaving count inside the box's window only: a message box or
  // another window taking the focus for a while is no exit, its return no entry.
  if (!inside && now->window() != window()) return;
  // Moves between the edit and the box, as DropDown and CloseUp make them, fire neither OnEnter
  // nor OnExit.
  if (inside == focusInside_) return;
  // Stored before the handlers run: a handler that moves the focus comes back in here and has to
  // meet the new state.
  focusInside_ = inside;
  if (inside)
    DoEnter();
  else
    DoExit();
}

void TDropDownBox::TakeFocusBack() {
  // Has to precede setFocus, which reports the focus change before it returns; otherwise
  // FocusChanged would count an entry.
  focusInside_ = true;
  edit_->setFocus(Qt::OtherFocusReason);
}

void TDropDownBox::DoEnter() {
  if (OnEnter) OnEnter(edit_);
}

void TDropDownBox::DoExit() {
  if (OnExit) OnExit(edit_);
}

void TDropDownBox::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  // Closed, the edit takes the focus; open, the box keeps it to route keys.
  if (!droppedDown_) edit_->setFocus(e->reason());
}

void TDropDownBox::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  if (droppedDown_) CloseUp(false);
}

void TDropDownBox::EditKeyDown(uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
  // Closed, only these three keys go to the box and the rest stay for editing. Open, the box gets
  // every key and the zero keeps the edit from acting on it as well.
  if (!droppedDown_) {
    if (key == VK_DOWN || key == VK_UP || key == VK_ESCAPE) KeyDown(key, shift);
  } else {
    KeyDown(key, shift);
    key = 0;
  }
}

void TDropDownBox::EditKeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(edit_, key);
  if (droppedDown_) KeyPress(key);
}

void TDropDownBox::KeyDown(uint16_t& key, TShiftState shift) {
  if (isEnabled() && (key == VK_UP || key == VK_DOWN)) {
    // Alt with Up or Down toggles the box and uses the key up, so the pop-up never sees it. A
    // plain arrow is swallowed while the box is closed and goes on to the pop-up while it is open.
    if (shift & ssAlt) {
      if (droppedDown_)
        CloseUp(true);
      else
        DropDown();
      key = 0;
    } else if (!droppedDown_) {
      key = 0;
    }
  }
  if (key != 0 && droppedDown_ && popup_) popup_->PopupKeyDown(key, shift);
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TDropDownBox::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
  // Tested after the handler, which may have closed the box itself.
  if (!droppedDown_) return;
  if (key == 13)
    CloseUp(true);
  else if (key == 27)
    CloseUp(false);
  else if (popup_)
    popup_->PopupKeyPress(key);
}

void TDropDownBox::keyPressEvent(QKeyEvent* e) {
  if (passedOn_ == e) {
    passedOn_ = nullptr;
    e->ignore();
    return;
  }
  passedOn_ = nullptr;
  // Remembered beforehand because the key may close the box: after Enter droppedDown_ is false,
  // yet the key still has to stop here.
  const bool wasOpen = droppedDown_;
  const TKeyStageResult r = RunKeyStages(
      *e, [this](uint16_t& k, TShiftState s) { KeyDown(k, s); }, [this](char& c) { KeyPress(c); });
  // Keys of an open box stop here, so Enter and Esc reach no dialog button.
  if (wasOpen || droppedDown_) {
    e->accept();
    return;
  }
  if (auto rest = ResidualKeyEvent(*e, r)) {
    QWidget::keyPressEvent(rest.get());
    e->setAccepted(rest->isAccepted());
  }
}

void TDropDownBox::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    if (droppedDown_) {
      // On an open box a press on the button asks to accept, one elsewhere on the box to cancel.
      CloseUp(ButtonHitRect().contains(pos));
    } else if (isEnabled()) {
      if (ButtonHitRect().contains(pos)) {
        // tracking_ goes first, since StopTracking does nothing without it and the button would
        // stay drawn pressed.
        tracking_ = true;
        ButtonTracking(pos);
        DropDown();
      } else {
        update();
      }
    }
  }
  if (OnMouseDown) OnMouseDown(this, ToMouseButton(e->button()), ShiftStateFromQt(e->modifiers(), e->buttons()), pos.x(), pos.y());
}

void TDropDownBox::mouseMoveEvent(QMouseEvent* e) {
  // While the button is held Qt keeps sending moves to the box, where the press began, so they are
  // passed on by hand.
  if (forwarding_ && popup_) {
    QMouseEvent m = MakeMouseEvent(QEvent::MouseMove, popup_, e->globalPosition(), Qt::NoButton, e->buttons(), e->modifiers());
    QCoreApplication::sendEvent(popup_, &m);
    return;
  }
  if (tracking_) {
    ButtonTracking(e->position().toPoint());
    if (droppedDown_ && popup_) {
      const QPoint pp = popup_->mapFromGlobal(e->globalPosition().toPoint());
      if (popup_->rect().contains(pp)) {
        // A press on the button dragged into the pop-up acts as a press there.
        unsetCursor();
        // Releases the button's look and ends its tracking; from here on the drag belongs to the
        // pop-up.
        StopTracking();
        forwarding_ = true;
        // The pop-up never saw the real press, so it gets a made-up one, which starts its own
        // tracking.
        QMouseEvent m = MakeMouseEvent(QEvent::MouseButtonPress, popup_, e->globalPosition(), Qt::LeftButton,
                                       Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(popup_, &m);
        return;
      }
    }
  }
  QWidget::mouseMoveEvent(e);
}

void TDropDownBox::mouseReleaseEvent(QMouseEvent* e) {
  if (forwarding_) {
    // Cleared before the event goes out, because the pop-up's release handler may close the box.
    forwarding_ = false;
    if (popup_) {
      QMouseEvent m = MakeMouseEvent(QEvent::MouseButtonRelease, popup_, e->globalPosition(), e->button(), e->buttons(),
                                     e->modifiers());
      QCoreApplication::sendEvent(popup_, &m);
    }
    return;
  }
  StopTracking();
  const QPoint pos = e->position().toPoint();
  if (OnMouseUp) OnMouseUp(this, ToMouseButton(e->button()), ShiftStateFromQt(e->modifiers(), e->buttons()), pos.x(), pos.y());
}

bool TDropDownBox::eventFilter(QObject* watched, QEvent* event) {
  if (droppedDown_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    // The filter also sees events sent to window objects that are no widgets; the cast yields null
    // for those and they are passed over.
    auto* w = qobject_cast<QWidget*>(watched);
    // A press on another control cancels; that control still gets its press.
    if (w && !IsOwnWidget(w)) CloseUp(false);
  }
  return false;
}

void TDropDownBox::PopupMouseUp(QObject*, TMouseButton button, TShiftState, int x, int y) {
  if (button != mbLeft) return;
  // x and y are in the pop-up's coordinates. A release inside it asks to accept, one outside to
  // cancel.
  CloseUp(popup_ && popup_->rect().contains(x, y));
}

void TDropDownBox::DropDown() {
  if (droppedDown_ || !isEnabled() || edit_->isReadOnly()) return;
  if (!popup_) return;
  if (OnDropDown) OnDropDown(this);
  // Asked again because the handler may have replaced or removed the pop-up. It runs before the
  // sizes are read, so it can still set them.
  if (!popup_) return;
  // A width of 0 means as wide as the box; the height has no such default.
  popup_->resize(dropDownWidth_ > 0 ? dropDownWidth_ : width(), dropDownHeight_);
  const QPoint p = mapToGlobal(QPoint(0, 0));
  int y = p.y() + height();
  QScreen* scr = screen();
  if (scr && popup_->screen() != scr) popup_->setScreen(scr);
  if (scr) {
    const QRect g = scr->geometry();
    // Flips above the box when the bottom would pass the screen's edge: on a screen 1080 high, a
    // box at 1000, 24 high, with a pop-up of 200 would end at 1224, so y becomes 800.
    if (g.top() + g.height() < y + popup_->height()) y = p.y() - popup_->height();
  }
  popup_->move(p.x(), y + 1);
  popup_->show();
  // Has to be set before setFocus: focusInEvent on a closed box hands the focus straight to the
  // edit, and keys would no longer reach the pop-up through the box.
  droppedDown_ = true;
  if (!filterInstalled_) {
    qApp->installEventFilter(this);
    filterInstalled_ = true;
  }
  setFocus(Qt::OtherFocusReason);
  edit_->deselect();
  update();
}

// The flag is not used here; an override that takes over the pop-up's value can act on it.
void TDropDownBox::CloseUp(bool) {
  // Makes repeated calls harmless, so OnCloseUp fires once for each opening.
  if (!droppedDown_) return;
  if (QWidget* g = QWidget::mouseGrabber()) g->releaseMouse();
  if (popup_) popup_->CancelMode();
  StopTracking();
  forwarding_ = false;
  if (popup_) popup_->hide();
  // Cleared before the focus moves: focusOutEvent calls CloseUp on an open box and would come back
  // in here.
  droppedDown_ = false;
  if (filterInstalled_) {
    qApp->removeEventFilter(this);
    filterInstalled_ = false;
  }
  update();
  // The focus goes back to the edit unless it already went elsewhere.
  if (hasFocus()) edit_->setFocus(Qt::OtherFocusReason);
  // Comes last, so the handler finds the box fully closed.
  if (OnCloseUp) OnCloseUp(this);
}

void TDropDownBox::Change() {
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------

void WaitWithMessages(int milliseconds) {
  // This pass runs even for 0 or a negative time.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (milliseconds <= 0) return;
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  // Any handler may run in here, so the caller has to expect widgets and state to have changed on
  // return.
  loop.exec();
}

namespace {

// Takes any char value, including negative ones for cp1251 letters, which the C library's isdigit
// does not allow.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// [+-]digits[.digits][(e|E)[+-]digits], at least one mantissa digit.
bool ParseNumber(std::string_view s, double& out) {
  size_t i = 0;
  bool neg = false;
  // The sign is kept apart because from_chars takes no leading plus.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  // The leading zero supplies the integer part that may be missing: "-.5e+2" is collected as
  // "0.5e+2" and gives -50.
  std::string buf = "0";
  int digits = 0;
  while (i < s.size() && IsDigit(s[i])) buf += s[i++], ++digits;
  if (i < s.size() && s[i] == '.') {
    buf += s[i++];
    while (i < s.size() && IsDigit(s[i])) buf += s[i++], ++digits;
    // "3." becomes "03.0".
    if (buf.back() == '.') buf += '0';
  }
  // Refuses a lone "." or sign, which the added zeros would otherwise turn into 0.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    buf += s[i++];
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) buf += s[i++];
    int exp = 0;
    while (i < s.size() && IsDigit(s[i])) buf += s[i++], ++exp;
    if (exp == 0) return false;
  }
  if (i != s.size()) return false;
  double v = 0;
  const auto res = std::from_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general);
  // Catches values too large for a double, such as "1e999". On failure out is left untouched.
  if (res.ec != std::errc() || res.ptr != buf.data() + buf.size() || !std::isfinite(v)) return false;
  out = neg ? -v : v;
  return true;
}

// The conversion both routines share: "." first, then the first "," as ".".
bool ConvertFloat(std::string_view text, double& v, bool& empty) {
  std::string t = Trim(text);
  empty = t.empty();
  v = 0;
  if (empty) return true;
  if (ParseNumber(t, v)) return true;
  const size_t comma = t.find(',');
  if (comma == std::string::npos) return false;
  // Only the first comma changes: "1,5" reads as 1.5, but "1,234.5" turns into "1.234.5" and is
  // refused.
  t[comma] = '.';
  if (ParseNumber(t, v)) return true;
  v = 0;
  return false;
}

}  // namespace

bool ParseFloatStr(std::string_view text, float& value) {
  double v = 0;
  bool empty = false;
  value = 0;
  if (!ConvertFloat(text, v, empty)) return false;
  const float f = static_cast<float>(v);
  // "1e39" fits a double but becomes infinite as a float.
  if (!std::isfinite(f)) return false;
  value = f;
  return true;
}

bool IsFloatInRange(std::string_view text, float min, float max) {
  double v = 0;
  bool empty = false;
  // Empty text converts successfully to 0, so it has to be turned away separately.
  if (!ConvertFloat(text, v, empty) || empty) return false;
  // With min above max, say 10 and 1, no number passes: 5 is below min and 20 above max.
  if (min != max && (v < min || v > max)) return false;
  return true;
}

bool SameRect(const QRect& a, const QRect& b) {
  return a.left() == b.left() && a.top() == b.top() && a.right() == b.right() && a.bottom() == b.bottom();
}
