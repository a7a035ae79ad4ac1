// What every control of the library shares: the fixed platform metrics, the
// frame styles and their painter, the two key stages a key press goes through,
// and the event types (std::function, sender first, answers by reference).
#pragma once

#include <QFont>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>

#include "tcolor.h"
#include "treeroles.h"  // TreeNodeDataRole, TreeStateIndexRole

class QKeyEvent;
class QObject;
class QPainter;
class QWidget;

// ---------------------------------------------------------------------------
// Platform metrics: the classic desktop values the controls were laid out for.
namespace metrics {
constexpr int CXDlgFrame = 3;    // dialog-frame inset, left and right
constexpr int CYDlgFrame = 3;    // dialog-frame inset, top and bottom
constexpr int CYCaption = 19;    // caption band plus its 1-pixel line
constexpr int CYSmCaption = 15;  // small (tool-window) caption
constexpr int CXVScroll = 16;    // width of a vertical scroll bar
constexpr int CYHScroll = 16;    // height of a horizontal scroll bar
constexpr int CXBorder = 1;
constexpr int CYBorder = 1;
constexpr int CXEdge = 2;  // a 3D client edge
constexpr int CYEdge = 2;
constexpr int WheelScrollLines = 3;  // lines per wheel notch
}  // namespace metrics

// A font the way the forms name it: family and a Delphi height (negative:
// character height in pixels; positive: cell height). Families the machine
// lacks ("MS Sans Serif", "Arial") fall back to their metric twins.
QFont PlatformFont(const QString& family, int height, bool bold = false);
// "MS Sans Serif", 8 points (-11): the default font of controls and pop-ups.
QFont DefaultControlFont();
// The caption fonts of the non-client metrics.
QFont CaptionFont(bool small);

// ---------------------------------------------------------------------------
// Frames.
enum TFrameStyle : uint8_t {
  fsNone,
  fsFlat,
  fsGroove,
  fsBump,
  fsLowered,
  fsButtonDown,
  fsRaised,
  fsButtonUp,
  fsStatus,
  fsPopup
};

enum TSide : uint8_t { sdLeft = 1, sdTop = 2, sdRight = 4, sdBottom = 8 };
using TSides = uint8_t;  // a set of TSide bits
constexpr TSides sdAll = sdLeft | sdTop | sdRight | sdBottom;

struct TFrameColors {
  TColor Flat = clBlack;             // fsFlat line
  TColor Highlight = clBtnHighlight;  // light lines of fsStatus / fsPopup
  TColor Shadow = clBtnShadow;        // dark lines of fsStatus / fsPopup
};

// Pixels one side of a border of `style` takes: 0 none, 1 flat, bevelWidth for
// status and pop-up, 2 for the six 3D styles.
int FrameStyleWidth(TFrameStyle style, int bevelWidth);

// Draws `count` nested rings on `sides` of `r`: `topLeft` on the left and top
// lines, `bottomRight` on the right and bottom; those sides of `r` move in.
void DrawSideRings(QPainter& p, QRect& r, TSides sides, TColor topLeft, TColor bottomRight, int count = 1);

// Draws a border of `style` on `sides` of `r` and moves those sides in by
// FrameStyleWidth(style, bevelWidth).
void DrawBorder(QPainter& p, QRect& r, TFrameStyle style, TSides sides, const TFrameColors& colors,
                int bevelWidth = 1);

// The 2-pixel frame of a framed control of `width` x `height`: the margin is
// first filled with `eraseColor`, then `style` is drawn on `sides` (fsFlat in
// `frameColor`, the inner ring staying in the erase colour).
void DrawFrame(QPainter& p, int width, int height, TFrameStyle style, TColor eraseColor, TColor frameColor,
               TSides sides);

// The face of a classic push button (raised, or sunken when `down`), filled
// with clBtnFace. `flat` draws the thin look of a pressed flat button.
void DrawButtonFace(QPainter& p, const QRect& r, bool down, bool flat = false);

enum TArrowKind : uint8_t { akUp, akDown, akCombo };
// A scroll-bar or combo button: face plus a black arrow (grey when inactive).
void DrawArrowButton(QPainter& p, const QRect& r, TArrowKind kind, bool pushed, bool flat, bool inactive);

// ---------------------------------------------------------------------------
// Keys. A Qt key press passes two stages, as on the original platform:
//  1. key-down: a virtual key code and the shift state; a handler clears the
//     code (sets it to 0) to swallow the key;
//  2. key-press: the character the press types, in cp1251 (0: none); a
//     handler clears it to swallow the character or replaces it.
// The character stage runs even when the key-down stage swallowed the key,
// as the platform delivered the character message regardless.

// Virtual key codes used by the controls.
constexpr uint16_t VK_BACK = 8;
constexpr uint16_t VK_TAB = 9;
constexpr uint16_t VK_RETURN = 13;
constexpr uint16_t VK_SHIFT = 16;
constexpr uint16_t VK_CONTROL = 17;
constexpr uint16_t VK_MENU = 18;  // Alt
constexpr uint16_t VK_ESCAPE = 27;
constexpr uint16_t VK_SPACE = 32;
constexpr uint16_t VK_PRIOR = 33;
constexpr uint16_t VK_NEXT = 34;
constexpr uint16_t VK_END = 35;
constexpr uint16_t VK_HOME = 36;
constexpr uint16_t VK_LEFT = 37;
constexpr uint16_t VK_UP = 38;
constexpr uint16_t VK_RIGHT = 39;
constexpr uint16_t VK_DOWN = 40;
constexpr uint16_t VK_INSERT = 45;
constexpr uint16_t VK_DELETE = 46;
// '0'..'9' are 48..57 and 'A'..'Z' 65..90.
constexpr uint16_t VK_NUMPAD0 = 96;  // ..105 for keypad 9
constexpr uint16_t VK_MULTIPLY = 106;
constexpr uint16_t VK_ADD = 107;
constexpr uint16_t VK_SUBTRACT = 109;
constexpr uint16_t VK_DECIMAL = 110;
constexpr uint16_t VK_DIVIDE = 111;
constexpr uint16_t VK_F1 = 112;  // ..F12 = 123
constexpr uint16_t VK_F2 = 113;
constexpr uint16_t VK_OEM_1 = 186;       // ; :
constexpr uint16_t VK_OEM_PLUS = 187;    // = +
constexpr uint16_t VK_OEM_COMMA = 188;   // , <
constexpr uint16_t VK_OEM_MINUS = 189;   // - _
constexpr uint16_t VK_OEM_PERIOD = 190;  // . >
constexpr uint16_t VK_OEM_2 = 191;       // / ?
constexpr uint16_t VK_OEM_3 = 192;       // ` ~
constexpr uint16_t VK_OEM_4 = 219;       // [ {
constexpr uint16_t VK_OEM_5 = 220;       // backslash |
constexpr uint16_t VK_OEM_6 = 221;       // ] }
constexpr uint16_t VK_OEM_7 = 222;       // ' "

// Shift state: a set of these bits.
using TShiftState = uint16_t;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssAlt = 2;
constexpr TShiftState ssCtrl = 4;
constexpr TShiftState ssLeft = 8;
constexpr TShiftState ssRight = 16;
constexpr TShiftState ssMiddle = 32;
constexpr TShiftState ssDouble = 64;

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);

// The virtual key of a Qt key event (press or release), 0 when none fits.
// Letters and digits map by their key position, so a Cyrillic layout gives the
// same codes as a Latin one.
uint16_t VirtualKeyFromQt(const QKeyEvent& e);

// The character a key press types, in cp1251; 0 when it types none or the
// character has no cp1251 code. Enter, Esc, Backspace and Tab give 13, 27, 8, 9.
// `representable` is set false for a character cp1251 cannot hold.
char KeyCharFromQt(const QKeyEvent& e, bool* representable = nullptr);

using TKeyDownStage = std::function<void(uint16_t& key, TShiftState shift)>;
using TKeyPressStage = std::function<void(char& key)>;

struct TKeyStageResult {
  uint16_t Key = 0;        // virtual key after the key-down stage (0: swallowed)
  TShiftState Shift = 0;
  char Char = 0;           // character after the key-press stage (0: none or swallowed)
  char OriginalChar = 0;   // the character the press typed (0: none)
  bool Unrepresentable = false;  // the press typed a character cp1251 cannot hold
};

// Runs both stages for a Qt key press; either stage may be empty.
TKeyStageResult RunKeyStages(const QKeyEvent& e, const TKeyDownStage& down, const TKeyPressStage& press);

// What the Qt base class of the control should still receive after the stages:
// nullptr when both the key and its character were swallowed (or the
// character has no cp1251 code), the original event when nothing changed, and
// otherwise a synthetic press that only types the remaining character.
std::unique_ptr<QKeyEvent> ResidualKeyEvent(const QKeyEvent& e, const TKeyStageResult& r);

// ---------------------------------------------------------------------------
// Events: sender first; answers through reference parameters.
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TKeyEvent = std::function<void(QObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(QObject* Sender, char& Key)>;
using TMouseEvent = std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)>;

// Invalidates `r` of `w` (a repaint is scheduled; the erase flag only tells
// whether the background is to be cleared first, which Qt always does for
// non-opaque widgets). Answers false for a null widget.
bool InvalidateControlRect(QWidget* w, const QRect& r, bool erase);
