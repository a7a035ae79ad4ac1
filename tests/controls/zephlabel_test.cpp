// The label's pure rules: the angle, the text rectangle and the origin of
// flat-rotated text.
#include "zephlabel.h"

#include <gtest/gtest.h>

namespace {

// The result is in 0..359 for negative input too. C++ keeps the sign in a remainder, so -370 % 360
// is -10 and needs another 360 to give 350, while -720 must give 0 and not 360.
TEST(Label, NormalizeAngle) {
  struct {
    int in, out;
  } cases[] = {{0, 0}, {10, 10}, {359, 359}, {360, 0}, {370, 10}, {-90, 270}, {-370, 350}, {-720, 0}, {725, 5}};
  for (const auto& c : cases) EXPECT_EQ(NormalizeAngle(c.in), c.out) << c.in;
}

// Insets add up per side. In the last row every side loses 1 for the frame and 1 for the border
// width, and the top 2 more for the button edge: left 2, top 4, width 100 - 4 = 96, height 40 - 6
// = 34.
TEST(Label, TextRect) {
  const QRect client(0, 0, 100, 40);
  struct {
    TLabelFrame f;
    bool withWidth;
    QRect r;
  } cases[] = {
      {{}, true, QRect(0, 0, 100, 40)},
      {{sdLeft | sdTop, fsNone, fsNone, sdAll, 0, 0}, true, QRect(1, 1, 99, 39)},
      {{0, fsNone, fsNone, sdAll, 3, 0}, true, QRect(3, 3, 94, 34)},
      {{0, fsNone, fsNone, sdAll, 3, 0}, false, QRect(0, 0, 100, 40)},
      {{0, fsFlat, fsNone, sdAll, 0, 0}, true, QRect(1, 1, 98, 38)},
      {{0, fsStatus, fsPopup, sdAll, 0, 2}, true, QRect(4, 4, 92, 32)},
      {{0, fsRaised, fsGroove, sdLeft | sdBottom, 0, 0}, true, QRect(4, 0, 96, 36)},
      {{sdAll, fsButtonUp, fsNone, sdTop, 1, 0}, true, QRect(2, 4, 96, 34)},
  };
  for (const auto& c : cases) EXPECT_EQ(LabelTextRect(client, c.f, c.withWidth), c.r);
}

// With q a quarter of the "Pp" height and s = angle + 90, the turned origin is X = 50 - cos(s) *
// q, Y = 20 + sin(s) * q. At right angles the alignment replaces the coordinate along the text: 90
// degrees centred gives Y = 20 + 30 / 2 = 35.
TEST(Label, FlatRotationOrigin) {
  // Text rectangle 0..100 x 0..40, caption 30 wide, "Pp" 16 high, pivot (50, 20).
  const QRect r(0, 0, 100, 40);
  const QPoint p(50, 20);
  struct {
    int angle;
    TAlignment align;
    int depth;
    QPoint origin;
    TTextAnchor anchor;
  } cases[] = {
      {0, taLeftJustify, 0, {0, 12}, anTopLeft},
      {0, taLeftJustify, 2, {2, 12}, anTopLeft},
      {0, taRightJustify, 2, {68, 12}, anTopLeft},
      {0, taCenter, 0, {50, 12}, anTopCentre},
      // s = 180 degrees: cos -1, so X = 50 + 4.
      {90, taLeftJustify, 0, {54, 40}, anBaselineLeft},
      {90, taRightJustify, 2, {54, 32}, anBaselineLeft},
      {90, taCenter, 0, {54, 35}, anBaselineLeft},
      {180, taLeftJustify, 0, {100, 16}, anBaselineLeft},
      {180, taRightJustify, 0, {30, 16}, anBaselineLeft},
      {180, taCenter, 0, {65, 16}, anBaselineLeft},
      // s = 360: cos 1, so X = 50 - 4.
      {270, taLeftJustify, 2, {46, 2}, anBaselineLeft},
      {270, taRightJustify, 0, {46, 10}, anBaselineLeft},
      {270, taCenter, 0, {46, 5}, anBaselineLeft},
      // s = 135: cos -0.707 * 4 = -2.83 -> -3; sin 0.707 * 4 = 2.83 -> 3.
      {45, taLeftJustify, 0, {53, 23}, anBaselineCentre},
      // q = 2 with "Pp" 8 high; s = 120: cos -0.5 * 2 = -1; sin 0.866 * 2 = 1.73 -> 2.
      {30, taCenter, 0, {51, 22}, anBaselineCentre},
  };
  for (const auto& c : cases) {
    const int h = c.angle == 30 ? 8 : 16;
    const TFlatOrigin o = FlatRotationOrigin(c.angle, c.align, r, 30, h, c.depth, p);
    EXPECT_EQ(o.Origin, c.origin) << c.angle << " " << int(c.align);
    EXPECT_EQ(o.Anchor, c.anchor) << c.angle << " " << int(c.align);
  }
}

TEST(Label, FlatRotationRoundsHalvesToEven) {
  // "Pp" 10 high: q = 2.5; at 90 degrees cos(s) * q = -2.5, which rounds to -2.
  const TFlatOrigin o = FlatRotationOrigin(90, taLeftJustify, QRect(0, 0, 10, 10), 5, 10, 0, QPoint(5, 5));
  // X = 5 - (-2) = 7. Rounding halves away from zero would give -3 and so 8.
  EXPECT_EQ(o.Origin.x(), 7);
}

}  // namespace
