/*
 * Gives controls a classic desktop look and classic key codes on top of Qt: fonts, frames, button
 * faces and the translation of key presses. The frame painters build on one another: DrawFrame
 * fills the margin and calls DrawBorder, which composes each style from DrawSideRings calls that
 * shrink the rectangle as they go. For keys, RunKeyStages collects code, shift state and character
 * from a Qt event and lets two callbacks change them; ResidualKeyEvent then turns that result,
 * together with the same event, into what is still to be delivered. The functions keep no state
 * between calls apart from the font substitutions, which are registered once.
 */
#include "controlbase.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QWidget>
#include <qdrawutil.h>

#include "colors.h"
#include "cp1251.h"
#include "fontspec_qt.h"
#include "qtext.h"

// ---------------------------------------------------------------------------
// Fonts

namespace {

void EnsureFontSubstitutes() {
  // The static initialiser runs the lambda on the first call only, so callers can invoke this
  // before every font they build.
  static const bool done = [] {
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans"});
    QFont::insertSubstitutions("Arial", {"Liberation Sans", "DejaVu Sans"});
    QFont::insertSubstitutions("Times New Roman", {"Liberation Serif", "DejaVu Serif"});
    QFont::insertSubstitutions("Courier New", {"Liberation Mono", "DejaVu Sans Mono"});
    QFont::insertSubstitutions("Tahoma", {"DejaVu Sans", "Liberation Sans"});
    return true;
  }();
  (void)done;
}

}  // namespace

QFont PlatformFont(const QString& family, int height, bool bold) {
  // Must come before the lookup and the QFont below, so that the substitutes are already known to
  // Qt when the family is resolved.
  EnsureFontSubstitutes();
  // The installed face itself: Qt finds it without a fallback search.
  QFont f(InstalledFace(family));
  // A positive height counts the internal leading too; the character height
  // is about seven eighths of it.
  int px = height < 0 ? -height : (height * 7 + 4) / 8;
  // Height -11 gives 11 pixels, and height 13 gives (91 + 4) / 8 = 11 as well. Height 0 comes out
  // as 0, which setPixelSize does not accept, so it falls back to 11.
  f.setPixelSize(px > 0 ? px : 11);
  f.setBold(bold);
  return f;
}

QFont DefaultControlFont() { return PlatformFont("MS Sans Serif", -11); }

// The last argument is the bold flag: the normal caption is bold, the small one is not.
QFont CaptionFont(bool small) { return PlatformFont("MS Sans Serif", -11, !small); }

// ---------------------------------------------------------------------------
// Frames

int FrameStyleWidth(TFrameStyle style, int bevelWidth) {
  switch (style) {
    case fsNone:
      return 0;
    case fsFlat:
      return 1;
    case fsStatus:
    case fsPopup:
      // A negative bevel counts as 0, in step with DrawSideRings, whose loop draws nothing for
      // such a count.
      return bevelWidth > 0 ? bevelWidth : 0;
    default:
      return 2;
  }
}

// The rectangle is both input and result: on return it is what remains inside the rings, so a
// caller can chain calls to nest further rings. With all sides and two rings, a 10 x 10 rectangle
// at 0,0 becomes 6 x 6 at 2,2. Sides not in the set are neither drawn nor moved.
void DrawSideRings(QPainter& p, QRect& r, TSides sides, TColor topLeft, TColor bottomRight, int count) {
  const QColor tl = toQColor(topLeft);
  const QColor br = toQColor(bottomRight);
  // The size test ends the loop once the rectangle is used up, so a control smaller than its
  // border gets fewer rings instead of fills with negative sizes.
  for (int i = 0; i < count && r.width() > 0 && r.height() > 0; ++i) {
    if (sides & sdLeft) p.fillRect(QRect(r.left(), r.top(), 1, r.height()), tl);
    if (sides & sdTop) p.fillRect(QRect(r.left(), r.top(), r.width(), 1), tl);
    // Right and bottom are filled after left and top, so the top-right and bottom-left corner
    // pixels take the bottomRight colour. Reordering these fills would change the corners.
    if (sides & sdRight) p.fillRect(QRect(r.right(), r.top(), 1, r.height()), br);
    if (sides & sdBottom) p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), br);
    r.adjust((sides & sdLeft) ? 1 : 0, (sides & sdTop) ? 1 : 0, (sides & sdRight) ? -1 : 0,
             (sides & sdBottom) ? -1 : 0);
  }
}

// The passed colours serve fsFlat, fsStatus and fsPopup; the 3D styles use fixed system colours
// and ignore both them and the bevel width.
void DrawBorder(QPainter& p, QRect& r, TFrameStyle style, TSides sides, const TFrameColors& c, int bevelWidth) {
  switch (style) {
    case fsNone:
      break;
    case fsFlat:
      DrawSideRings(p, r, sides, c.Flat, c.Flat);
      break;
    case fsStatus:
      DrawSideRings(p, r, sides, c.Shadow, c.Highlight, bevelWidth);
      break;
    case fsPopup:
      DrawSideRings(p, r, sides, c.Highlight, c.Shadow, bevelWidth);
      break;
    case fsGroove:
      // The two-ring styles rely on the first call having moved the rectangle in: the first call
      // paints the outer ring, the second the inner one. Swapping the colours between the rings is
      // what makes the line look cut in.
      DrawSideRings(p, r, sides, clBtnShadow, clBtnHighlight);
      DrawSideRings(p, r, sides, clBtnHighlight, clBtnShadow);
      break;
    case fsBump:
      DrawSideRings(p, r, sides, clBtnHighlight, clBtnShadow);
      DrawSideRings(p, r, sides, clBtnShadow, clBtnHighlight);
      break;
    case fsLowered:
      DrawSideRings(p, r, sides, clBtnShadow, clBtnHighlight);
      DrawSideRings(p, r, sides, cl3DDkShadow, cl3DLight);
      break;
    case fsButtonDown:
      DrawSideRings(p, r, sides, cl3DDkShadow, clBtnHighlight);
      DrawSideRings(p, r, sides, clBtnShadow, cl3DLight);
      break;
    case fsRaised:
      DrawSideRings(p, r, sides, cl3DLight, cl3DDkShadow);
      DrawSideRings(p, r, sides, clBtnHighlight, clBtnShadow);
      break;
    case fsButtonUp:
      DrawSideRings(p, r, sides, clBtnHighlight, cl3DDkShadow);
      DrawSideRings(p, r, sides, cl3DLight, clBtnShadow);
      break;
  }
}

void DrawFrame(QPainter& p, int width, int height, TFrameStyle style, TColor eraseColor, TColor frameColor,
               TSides sides) {
  QRect r(0, 0, width, height);
  // The whole margin first, so sides left out and the inner ring of the
  // one-pixel styles show the control's colour.
  QRect e = r;
  // This works on the copy, because DrawSideRings shrinks its argument and the border below has to
  // start at the outer edge again.
  DrawSideRings(p, e, sdAll, eraseColor, eraseColor, 2);
  TFrameColors colors;
  colors.Flat = frameColor;
  // Only Flat is replaced, so status and pop-up frames keep the default light and dark colours,
  // with a bevel of 1.
  DrawBorder(p, r, style, sides, colors, 1);
}

namespace {

// qDrawWinButton takes its edge colours from these palette roles, so setting them here keeps the
// button independent of the desktop theme.
QPalette ClassicButtonPalette() {
  QPalette pal;
  pal.setColor(QPalette::Light, toQColor(clBtnHighlight));
  pal.setColor(QPalette::Midlight, toQColor(cl3DLight));
  pal.setColor(QPalette::Dark, toQColor(clBtnShadow));
  pal.setColor(QPalette::Shadow, toQColor(cl3DDkShadow));
  pal.setColor(QPalette::Button, toQColor(clBtnFace));
  return pal;
}

}  // namespace

void DrawButtonFace(QPainter& p, const QRect& r, bool down, bool flat) {
  if (r.width() <= 0 || r.height() <= 0) return;
  const QBrush face(toQColor(clBtnFace));
  // The flat look applies only while pressed; a flat button that is not down gets the ordinary
  // raised face.
  if (flat && down) {
    p.fillRect(r, face);
    // The null brush makes this draw the outline alone, which is why the face is filled first.
    qDrawPlainRect(&p, r, toQColor(clBtnShadow), 1, nullptr);
    return;
  }
  qDrawWinButton(&p, r, ClassicButtonPalette(), down, &face);
}

void DrawArrowButton(QPainter& p, const QRect& r, TArrowKind kind, bool pushed, bool flat, bool inactive) {
  DrawButtonFace(p, r, pushed, flat);
  // A triangle about half the button wide, centred; pressed faces shift it.
  int w = qMax(3, (qMin(r.width(), r.height()) / 2) | 1);
  // The width was forced odd so that the tip falls on the centre pixel, and this height makes each
  // side step one pixel per row. A 16 x 16 button gives w = 8 | 1 = 9 and h = 5: the base reaches
  // 4 pixels to either side of cx, and the tip is 4 rows away.
  int h = (w + 1) / 2;
  int cx = r.left() + r.width() / 2 + (pushed ? 1 : 0);
  int cy = r.top() + (r.height() - h) / 2 + (pushed ? 1 : 0);
  QPolygon tri;
  // Every kind other than akUp, akCombo included, points down.
  if (kind == akUp)
    tri << QPoint(cx, cy) << QPoint(cx - w / 2, cy + h - 1) << QPoint(cx + w / 2, cy + h - 1);
  else
    tri << QPoint(cx - w / 2, cy) << QPoint(cx + w / 2, cy) << QPoint(cx, cy + h - 1);
  p.save();
  // Smoothing would blur the one-pixel steps of such a small triangle; the restore at the end
  // gives the caller its own hint, pen and brush back.
  p.setRenderHint(QPainter::Antialiasing, false);
  // The light copy, one pixel down and right, has to be drawn first: the grey arrow then covers
  // all but its edge, which gives the etched look of a disabled button.
  if (inactive) {
    p.setPen(toQColor(clBtnHighlight));
    p.setBrush(toQColor(clBtnHighlight));
    p.drawPolygon(tri.translated(1, 1));
  }
  const QColor arrow = inactive ? toQColor(clGrayText) : QColor(Qt::black);
  p.setPen(arrow);
  p.setBrush(arrow);
  p.drawPolygon(tri);
  p.restore();
}

// ---------------------------------------------------------------------------
// Keys

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  TShiftState s = 0;
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::AltModifier) s |= ssAlt;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

namespace {

// Key position (X11/evdev key code) to virtual key, for keys whose Qt key
// names a character of another layout (Cyrillic letters, for one).
uint16_t VirtualKeyFromPosition(quint32 code) {
  static const char kRow1[] = "1234567890";  // codes 10..19
  static const char kRow2[] = "QWERTYUIOP";  // 24..33
  static const char kRow3[] = "ASDFGHJKL";   // 38..46
  static const char kRow4[] = "ZXCVBNM";     // 52..58
  // Each row string is indexed by the distance from its first code, so code 24 gives 'Q' and code
  // 38 gives 'A'. Letters and digits have virtual keys equal to their ASCII codes, hence the plain
  // cast.
  if (code >= 10 && code <= 19) return static_cast<uint16_t>(kRow1[code - 10]);
  if (code >= 24 && code <= 33) return static_cast<uint16_t>(kRow2[code - 24]);
  if (code >= 38 && code <= 46) return static_cast<uint16_t>(kRow3[code - 38]);
  if (code >= 52 && code <= 58) return static_cast<uint16_t>(kRow4[code - 52]);
  switch (code) {
    case 20: return VK_OEM_MINUS;
    case 21: return VK_OEM_PLUS;
    case 34: return VK_OEM_4;
    case 35: return VK_OEM_6;
    case 47: return VK_OEM_1;
    case 48: return VK_OEM_7;
    case 49: return VK_OEM_3;
    case 51: return VK_OEM_5;
    case 59: return VK_OEM_COMMA;
    case 60: return VK_OEM_PERIOD;
    case 61: return VK_OEM_2;
    default: return 0;
  }
}

}  // namespace

uint16_t VirtualKeyFromQt(const QKeyEvent& e) {
  const int k = e.key();
  const bool keypad = e.modifiers() & Qt::KeypadModifier;
  // The keypad is tested first because Qt reports the same key values for it as for the main keys.
  // Key_5 becomes 101 with the keypad modifier and 53 without it, and Key_Asterisk becomes
  // VK_MULTIPLY here but '8' further down.
  if (keypad) {
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<uint16_t>(VK_NUMPAD0 + (k - Qt::Key_0));
    switch (k) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Period:
      case Qt::Key_Comma: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      default: break;  // navigation keys of the keypad map as the normal ones
    }
  }
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<uint16_t>('0' + (k - Qt::Key_0));
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<uint16_t>('A' + (k - Qt::Key_A));
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<uint16_t>(VK_F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    // Shifted digits keep the digit's code; Shift is in the shift state.
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    default: break;
  }
  // Reached only when the Qt key matched nothing above, as with a Cyrillic letter: the key at
  // position 24 then still gives 'Q'. The result is 0 when the position is not in the table
  // either.
  return VirtualKeyFromPosition(e.nativeScanCode());
}

char KeyCharFromQt(const QKeyEvent& e, bool* representable) {
  // Set up front so that the early returns below also leave the caller's flag defined.
  if (representable) *representable = true;
  const int k = e.key();
  // Keys that type no character on the original platform, whatever the Qt
  // text says; Alt combinations are system keys there.
  if (k == Qt::Key_Delete) return 0;
  const Qt::KeyboardModifiers mods = e.modifiers();
  // Alt together with Ctrl is let through, since AltGr can arrive as that pair and does type
  // characters.
  if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier)) return 0;
  const QString text = e.text();
  if (text.isEmpty()) {
    switch (k) {
      case Qt::Key_Return:
      case Qt::Key_Enter: return 13;
      case Qt::Key_Escape: return 27;
      case Qt::Key_Backspace: return 8;
      case Qt::Key_Tab: return 9;
      default: return 0;
    }
  }
  // Going through UCS-4 joins a surrogate pair into one code point; only the first code point of
  // the text counts.
  const char32_t cp = text.toUcs4().value(0);
  if (cp == 0x7F) return 0;
  // Control characters pass unchanged, so Ctrl+C, whose text is U+0003, gives 3.
  if (cp < 32) return static_cast<char>(cp);
  const int b = cp1251::FromUnicode(cp);
  if (b < 0) {
    if (representable) *representable = false;
    return 0;
  }
  // Codes above 127 turn negative where char is signed: U+0410 is 0xC0 in cp1251 and reads as -64.
  // Compare such results through unsigned char.
  return static_cast<char>(b);
}

TKeyStageResult RunKeyStages(const QKeyEvent& e, const TKeyDownStage& down, const TKeyPressStage& press) {
  TKeyStageResult r;
  r.Key = VirtualKeyFromQt(e);
  r.Shift = ShiftStateFromQt(e.modifiers());
  bool representable = true;
  // The character is taken from the event before any handler runs, so clearing or changing Key in
  // the first stage cannot affect it.
  r.OriginalChar = KeyCharFromQt(e, &representable);
  r.Unrepresentable = !representable;
  r.Char = r.OriginalChar;
  if (down) down(r.Key, r.Shift);
  // The press stage is skipped for 0, which covers keys that type nothing as well as characters
  // without a cp1251 code.
  if (r.Char != 0 && press) press(r.Char);
  return r;
}

std::unique_ptr<QKeyEvent> ResidualKeyEvent(const QKeyEvent& e, const TKeyStageResult& r) {
  // This test has to come first: an unrepresentable character also leaves OriginalChar at 0 and
  // would otherwise be taken for a key that types nothing.
  if (r.Unrepresentable) return nullptr;
  if (r.OriginalChar == 0) {
    // A key that types nothing acts through its key-down alone.
    if (r.Key == 0) return nullptr;
    return std::unique_ptr<QKeyEvent>(e.clone());
  }
  // A typing key acts through its character.
  if (r.Char == 0) return nullptr;
  // Key is not consulted for a typing key, so a press whose code was cleared in the first stage is
  // still delivered as long as its character stands.
  if (r.Char == r.OriginalChar) return std::unique_ptr<QKeyEvent>(e.clone());
  // Key stays 0 for an ordinary replacement, so a comma turned into a point arrives as pure text
  // without a key code. The four control characters get their Qt key, because widgets act on that
  // rather than on the text.
  int key = 0;
  switch (static_cast<unsigned char>(r.Char)) {
    case 13: key = Qt::Key_Return; break;
    case 27: key = Qt::Key_Escape; break;
    case 8: key = Qt::Key_Backspace; break;
    case 9: key = Qt::Key_Tab; break;
    default: break;
  }
  char c = r.Char;
  // The modifiers of the original press are dropped, so the replacement character is not taken as
  // part of a shortcut.
  return std::make_unique<QKeyEvent>(QEvent::KeyPress, key, Qt::NoModifier, 0, 0, 0, ToQString(std::string_view(&c, 1)),
                                     false, 1, e.device());
}

bool InvalidateControlRect(QWidget* w, const QRect& r, bool erase) {
  (void)erase;
  if (!w) return false;
  // update() only queues the repaint, and Qt merges several requests made before the next paint.
  w->update(r);
  return true;
}
