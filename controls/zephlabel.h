// The label of every dialog: raised, recessed or shadowed text, text rotated
// by an angle or laid along an ellipse, up to three nested borders, a blinking
// text colour driven by one timer shared by all labels, and a text colour
// that changes while the mouse is over the label.
#pragma once

#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "captioned.h"  // TAlignment
#include "controlbase.h"

enum TTextStyle : uint8_t { tsNormal, tsRaised, tsRecessed, tsShadow };
enum TRotation : uint8_t { roNone, roFlat, roCurve };
enum TCenterPoint : uint8_t {
  cpUpperLeft,
  cpUpperCenter,
  cpUpperRight,
  cpLeftCenter,
  cpCenter,
  cpRightCenter,
  cpLowerLeft,
  cpLowerCenter,
  cpLowerRight
};
enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };

// The border settings the text rectangle depends on.
struct TLabelFrame {
  TSides FrameSides = 0;
  TFrameStyle BorderOuter = fsNone;
  TFrameStyle BorderInner = fsNone;
  TSides BorderSides = sdAll;
  int BorderWidth = 0;
  int BevelWidth = 0;
};

// The rectangle left for text inside `client`: in by 1 on each FrameSides
// side, by BorderWidth on every side (when `withBorderWidth`), and by each
// border's width on the BorderSides.
QRect LabelTextRect(const QRect& client, const TLabelFrame& f, bool withBorderWidth);

// Where flat-rotated text starts and how it hangs from that point.
enum TTextAnchor : uint8_t { anTopLeft, anTopCentre, anBaselineLeft, anBaselineCentre };
struct TFlatOrigin {
  QPoint Origin;
  TTextAnchor Anchor;
};
// The origin of flat-rotated text: `angle` 0..359, `r` the text rectangle,
// `w` the caption width, `h` the height of "Pp", `depth` the shadow depth
// (0 unless tsShadow), `pivot` the label centre.
TFlatOrigin FlatRotationOrigin(int angle, TAlignment align, const QRect& r, int w, int h, int depth,
                               QPoint pivot);

// Angle as stored: a true modulo into 0..359.
int NormalizeAngle(int angle);

class TZephLabel;

// The blink list: every label belongs to it for its whole life. One timer
// alternates two phases for all blinking labels; the two intervals are shared.
// It exists from the first label's creation to the last label's destruction.
class TBlinkList {
 public:
  // The list, or nullptr while no label exists.
  static TBlinkList* Instance();
  TBlinkList(const TBlinkList&) = delete;
  TBlinkList& operator=(const TBlinkList&) = delete;

  uint16_t IntervalOn() const { return on_; }
  uint16_t IntervalOff() const { return off_; }
  // An interval of 0 stops the alternation (blinking labels show their
  // normal colour); a non-zero one starts it again.
  void SetIntervalOn(uint16_t ms);
  void SetIntervalOff(uint16_t ms);
  // 1: blink colour showing, 0: normal colour.
  int Phase() const { return phase_; }
  bool Running() const { return timer_.isActive(); }
  int TimerInterval() const { return timer_.interval(); }
  int Count() const { return static_cast<int>(members_.size()); }
  // One timer step: flip the phase, re-arm, tell the blinking labels.
  void Tick();

 private:
  friend class TZephLabel;
  TBlinkList();
  ~TBlinkList() = default;
  static void Join(TZephLabel* label);
  static void Leave(TZephLabel* label);
  void Resume();

  std::vector<TZephLabel*> members_;
  QTimer timer_;
  uint16_t on_ = 500;
  uint16_t off_ = 500;
  int phase_ = 1;
};

class TZephLabel : public QWidget {
  Q_OBJECT
 public:
  explicit TZephLabel(QWidget* parent = nullptr);
  ~TZephLabel() override;

  // The label text, cp1251; at most its first 255 characters are drawn.
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  TTextLayout Layout() const { return layout_; }
  virtual void SetLayout(TTextLayout l);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool b);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool b);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool b);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool b);
  TColor Color() const { return color_; }
  // Setting a colour ends ParentColor: the label then fills itself with it.
  void SetColor(TColor c);
  // Until a colour is set, the label shows its parent's background.
  bool ParentColor() const { return parentColor_; }
  // The font's colour (Qt fonts carry none).
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor c);

  TTextStyle TextStyle() const { return textStyle_; }
  virtual void SetTextStyle(TTextStyle s);
  bool LightTextStyle() const { return lightTextStyle_; }
  virtual void SetLightTextStyle(bool b);
  TColor HighlightColor() const { return highlightColor_; }
  virtual void SetHighlightColor(TColor c);
  TColor ShadowColor() const { return shadowColor_; }
  virtual void SetShadowColor(TColor c);
  int ShadowDepth() const { return shadowDepth_; }
  virtual void SetShadowDepth(int d);
  TRotation Rotation() const { return rotation_; }
  virtual void SetRotation(TRotation r);
  int Angle() const { return angle_; }
  virtual void SetAngle(int a);
  TCenterPoint CenterPoint() const { return centerPoint_; }
  virtual void SetCenterPoint(TCenterPoint c);

  TSides FrameSides() const { return frame_.FrameSides; }
  virtual void SetFrameSides(TSides s);
  TFrameStyle BorderOuter() const { return frame_.BorderOuter; }
  virtual void SetBorderOuter(TFrameStyle s);
  TFrameStyle BorderInner() const { return frame_.BorderInner; }
  virtual void SetBorderInner(TFrameStyle s);
  TSides BorderSides() const { return frame_.BorderSides; }
  virtual void SetBorderSides(TSides s);
  int BorderWidth() const { return frame_.BorderWidth; }
  virtual void SetBorderWidth(int w);
  TColor BorderColor() const { return borderColor_; }
  virtual void SetBorderColor(TColor c);
  TColor BorderHighlight() const { return borderHighlight_; }
  virtual void SetBorderHighlight(TColor c);
  TColor BorderShadow() const { return borderShadow_; }
  virtual void SetBorderShadow(TColor c);
  int BevelWidth() const { return frame_.BevelWidth; }
  virtual void SetBevelWidth(int w);
  TColor FlatColor() const { return flatColor_; }
  virtual void SetFlatColor(TColor c);

  bool Blinking() const { return blinking_; }
  virtual void SetBlinking(bool b);
  TColor BlinkColor() const { return blinkColor_; }
  virtual void SetBlinkColor(TColor c);
  // The shared blink list's intervals: a change here applies to all labels.
  uint16_t BlinkIntervalOn() const;
  virtual void SetBlinkIntervalOn(uint16_t ms);
  uint16_t BlinkIntervalOff() const;
  virtual void SetBlinkIntervalOff(uint16_t ms);

  bool FlyByEnabled() const { return flyByEnabled_; }
  virtual void SetFlyByEnabled(bool b);
  TColor FlyByColor() const { return flyByColor_; }
  virtual void SetFlyByColor(TColor c);

  // The colour the text is drawn in now (normal, or the blink colour).
  TColor DrawingColor() const { return drawingColor_; }

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // The blink phase arrived: the drawing colour follows it.
  virtual void BlinkStateChanged(bool on);
  virtual void AdjustTextRect(QRect& r, bool withBorderWidth) const;

  QSize sizeHint() const override;

 protected:
  // Whether the font is scalable enough to be rotated.
  virtual bool IsTrueTypeFont() const;
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();

  void paintEvent(QPaintEvent* e) override;
  void changeEvent(QEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  void FontChanged();
  void ChangeFontToArial();
  void AdjustBounds();
  void SetBorderValue(int& field, int value);
  void DrawStraightText(QPainter& p);
  void DrawFlatText(QPainter& p);
  void DrawCurvedText(QPainter& p);
  int TextFlags() const;
  QString DrawnText() const;

  std::string caption_;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool showAccelChar_ = true;
  bool transparent_ = false;
  bool autoSize_ = true;
  TColor color_ = clBtnFace;
  bool parentColor_ = true;
  TColor fontColor_ = clWindowText;

  TTextStyle textStyle_ = tsRecessed;
  bool lightTextStyle_ = false;
  TColor highlightColor_ = clBtnHighlight;
  TColor shadowColor_ = clBtnShadow;
  int shadowDepth_ = 2;
  TRotation rotation_ = roNone;
  int angle_ = 0;
  TCenterPoint centerPoint_ = cpCenter;

  TLabelFrame frame_;
  TColor borderColor_ = clBtnFace;
  TColor borderHighlight_ = clBtnHighlight;
  TColor borderShadow_ = clBtnShadow;
  TColor flatColor_ = clBlack;

  bool blinking_ = false;
  TColor blinkColor_ = clHighlight;
  bool flyByEnabled_ = false;
  TColor flyByColor_ = clHighlight;

  TColor normalColor_ = clWindowText;   // the font colour as last set from outside
  TColor drawingColor_ = clWindowText;  // normal colour or, in the blink phase, BlinkColor
  TColor savedFontColor_ = clWindowText;  // kept while the fly-by colour shows
  bool flyByShown_ = false;
};
