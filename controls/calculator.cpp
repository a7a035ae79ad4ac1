/*
 * Lays out and paints the calculator from one table of buttons and turns clicks and keys into
 * engine actions. A mouse press only lowers a button and the release over it performs the action;
 * a key performs it at once and a timer raises the button later. The combo box hands its text to
 * the engine before opening. On "=" the pop-up asks the box to close, and the box then takes over
 * the display, or the saved text when the calculation is not accepted.
 */
#include "calculator.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "colors.h"
#include "cp1251.h"
#include "qtext.h"

namespace {

// The table is indexed by TCalcButton, so its rows must keep the order of that enumeration.
struct TButtonLook {
  int left, top;  // the button's place
  const char* caption;
  TColor color;
  int height;  // character height in pixels
  int dx, dy;  // caption offset
};

// By TCalcButton: 0..9, + - * / . +/- C CE =
const TButtonLook kLooks[cbCount] = {
    {3, 100, "0", clBlack, 11, 7, 5},   {3, 76, "1", clBlack, 11, 7, 5},   {28, 76, "2", clBlack, 11, 7, 5},
    {53, 76, "3", clBlack, 11, 7, 5},   {3, 52, "4", clBlack, 11, 7, 5},   {28, 52, "5", clBlack, 11, 7, 5},
    {53, 52, "6", clBlack, 11, 7, 5},   {3, 28, "7", clBlack, 11, 7, 5},   {28, 28, "8", clBlack, 11, 7, 5},
    {53, 28, "9", clBlack, 11, 7, 5},   {79, 100, "+", clBlue, 14, 8, 2},  {79, 76, "-", clBlue, 16, 8, 2},
    {79, 52, "*", clBlue, 13, 8, 5},    {79, 28, "/", clBlue, 11, 8, 5},   {28, 100, ".", clBlack, 19, 8, 0},
    {53, 100, "+/-", clBlack, 13, 3, 3}, {3, 124, "C", clRed, 11, 7, 5},   {28, 124, "CE", clRed, 13, 2, 3},
    {53, 124, "=", clBlue, 16, 6, 1},
};

constexpr int kButtonSize = 23;

// The system's decimal separator as a cp1251 character ("." when it has none).
char SystemDecimalSeparator() {
  const QString dp = QLocale().decimalPoint();
  if (dp.size() != 1) return '.';
  const std::string s = FromQString(dp);
  // A separator that converts to several bytes or to "?" falls back to ".".
  return s.size() == 1 && s[0] != '?' ? s[0] : '.';
}

}  // namespace

QRect CalcButtonRect(TCalcButton b) {
  // Keeps cbCount and anything above it from reading past the table.
  if (b >= cbCount) return {};
  return QRect(kLooks[b].left, kLooks[b].top, kButtonSize, kButtonSize);
}

// Buttons do not touch: one at x 3 ends at 25 and its neighbour starts at 28, so a point at x 26
// gives -1.
int CalcButtonAt(const QPoint& p) {
  for (int i = 0; i < cbCount; ++i)
    if (CalcButtonRect(static_cast<TCalcButton>(i)).contains(p)) return i;
  return -1;
}

// ---------------------------------------------------------------------------

TCalculatorPopup::TCalculatorPopup(TDropDownBox* box)
    : TPopUpControl(box), engine_(SystemDecimalSeparator()), buttonFont_(PlatformFont("MS Sans Serif", -11)) {
  setFont(DefaultControlFont());
  // The array has no initial values of its own, and painting reads every flag.
  raised_.fill(true);
}

void TCalculatorPopup::BeforeDropDown() {
  // Reopens the engine on the display it already holds, so SetCalcDisplay must come first. This
  // also records the text that Esc and a cancelled close bring back.
  engine_.Open(engine_.Display());
  raised_.fill(true);
  update();
}

void TCalculatorPopup::SetRaised(TCalcButton b, bool raised) {
  if (raised_[b] == raised) return;
  raised_[b] = raised;
  update(CalcButtonRect(b));
}

void TCalculatorPopup::PerformButton(TCalcButton b) {
  const bool equals = engine_.Press(b);
  update();
  // Only a TCalcComboBox closes on "="; under another kind of box the pop-up just shows the
  // result.
  if (equals)
    if (auto* combo = qobject_cast<TCalcComboBox*>(Box())) combo->CloseUp(true);
}

void TCalculatorPopup::PopupKeyDown(uint16_t& key, TShiftState shift) {
  if (key == VK_ESCAPE) {
    // Only the display is put back here; no button runs and CloseUp is not called.
    engine_.Restore();
    AfterCloseUp();
    return;
  }
  const int b = CalcButtonForKey(key, shift & ssShift);
  if (b < 0) return;
  const auto button = static_cast<TCalcButton>(b);
  SetRaised(button, false);
  // Paints immediately, so the pressed look appears before the action, which may close the pop-up.
  repaint();
  PerformButton(button);
  // The pressed look ends after a while; the pop-up may be gone by then.
  QPointer<TCalculatorPopup> self(this);
  QTimer::singleShot(KeyPressLookMs, this, [self, button] {
    if (self) self->SetRaised(button, true);
  });
}

void TCalculatorPopup::mousePressEvent(QMouseEvent* e) {
  const int b = CalcButtonAt(e->position().toPoint());
  if (b < 0) return;
  SetRaised(static_cast<TCalcButton>(b), false);
  if (b == cbEquals) BaseMouseDown(e);
}

void TCalculatorPopup::mouseReleaseEvent(QMouseEvent* e) {
  const int b = CalcButtonAt(e->position().toPoint());
  // The -1 test must come first, as it would be an invalid index. Pressing 5 and releasing over 7
  // finds 7 still raised, so neither runs.
  if (b < 0 || raised_[b]) {
    // Released off the pressed button: nothing is performed, and a held "="
    // no longer tracks the mouse.
    CancelMode();
    if (b >= 0) {
      raised_.fill(true);
      update();
    }
    return;
  }
  const auto button = static_cast<TCalcButton>(b);
  // Raised before the action, because "=" can close the pop-up.
  SetRaised(button, true);
  QPointer<TCalculatorPopup> self(this);
  PerformButton(button);
  if (self && button == cbEquals) BaseMouseUp(e);
}

void TCalculatorPopup::DrawFrame(QPainter& p, const QRect& rc) { DrawPopUpFrame(p, rc, toQColor(clWindow)); }

void TCalculatorPopup::PaintDisplay(QPainter& p) {
  QRect r(QPoint(6, 6), QPoint(width() - 7, 22));
  p.fillRect(r, toQColor(displayColor_));
  r.adjust(1, 0, -1, 0);
  // The clip keeps a long number inside the display strip; it must be undone before the buttons
  // are painted with the same painter.
  p.save();
  p.setClipRect(r);
  p.setFont(PlatformFont("MS Sans Serif", -8));
  p.setPen(Qt::black);
  p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ToQString(engine_.Display()));
  p.restore();
}

void TCalculatorPopup::PaintButtons(QPainter& p) {
  for (int i = 0; i < cbCount; ++i) {
    const TButtonLook& look = kLooks[i];
    const QRect r = CalcButtonRect(static_cast<TCalcButton>(i));
    DrawButtonFace(p, r, !raised_[i]);
    QFont f = buttonFont_;
    f.setPixelSize(look.height);
    p.setFont(f);
    p.setPen(toQColor(look.color));
    const QFontMetrics fm(f);
    // Text is drawn from its baseline, so the ascent is added to make the table's dy the offset of
    // the caption's top.
    p.drawText(QPoint(r.left() + look.dx, r.top() + look.dy + fm.ascent()), QString::fromLatin1(look.caption));
  }
}

void TCalculatorPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawFrame(p, rect());
  // This frame runs two pixels outside the strip that PaintDisplay fills.
  DrawFrame(p, QRect(QPoint(4, 4), QPoint(width() - 5, 24)));
  PaintDisplay(p);
  PaintButtons(p);
}

// ---------------------------------------------------------------------------

TCalcComboBox::TCalcComboBox(QWidget* parent) : TDropDownBox(parent), calc_(new TCalculatorPopup(this)) {
  resize(122, height());
  calc_->OnMouseUp = [this](QObject* s, TMouseButton b, TShiftState sh, int x, int y) { PopupMouseUp(s, b, sh, x, y); };
  SetPopup(calc_);
  // The size leaves four pixels past the last column and row: 79 + 23 + 4 = 106 and 124 + 23 + 4 =
  // 151.
  SetDropDownWidth(106);
  SetDropDownHeight(151);
  Relayout();
}

// Leaves 13 pixels free on the right: at width 122 the text area covers x 2 to 108.
QRect TCalcComboBox::GetEditRect() { return QRect(2, 2, width() - 15, height() - 4); }

void TCalcComboBox::DropDown() {
  // Only a box that can open takes the calculator's start value.
  if (DroppedDown() || !isEnabled() || ReadOnly()) return;
  // Text that fails the number check is replaced by "0" in the box itself, so "0" is also what a
  // cancel restores.
  if (!IsFloatInRange(GetText(), 0, 0)) SetText("0");
  calc_->SetCalcDisplay(GetText());
  calc_->SetDisplayColor(GetColor());
  calc_->OnError = OnError;
  calc_->BeforeDropDown();
  TDropDownBox::DropDown();
}

void TCalcComboBox::CloseUp(bool accept) {
  // A closed box keeps its text; without this test a late call would overwrite it with an old
  // display.
  if (!DroppedDown()) return;
  // Finishes a pending operation even without "=": 2 + 3 closed with acceptance gives 5. After "="
  // nothing is pending and the display stays.
  calc_->CalcEvaluate();
  TDropDownBox::CloseUp(accept);
  calc_->AfterCloseUp();
  calc_->AfterAccept();
  // A cancelled calculation leaves the text the box had.
  const std::string v = accept ? calc_->CalcDisplay() : calc_->CalcSavedDisplay();
  // A cleared display, "0.", empties the box.
  SetText(v == "0." ? std::string() : v);
}

void TCalcComboBox::CancelDropDown() {
  SetText(calc_->CalcSavedDisplay());
  // Calls the base version directly, so nothing is evaluated and the restored text is not set
  // again from the calculator.
  TDropDownBox::CloseUp(false);
}

void TCalcComboBox::DoExit() {
  // Text that fails the number check becomes "0" and the focus is taken back, yet the base exit
  // handling still runs.
  if (!IsFloatInRange(GetText(), 0, 0)) {
    TakeFocusBack();
    SetText("0");
  }
  TDropDownBox::DoExit();
}
