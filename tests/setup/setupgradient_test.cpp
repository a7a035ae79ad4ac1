// The backdrop's ring gradient and the wizard's progress rounding.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "installwizard.h"
#include "setupgradient.h"

namespace {

constexpr TColor kStart = RGBColor(0, 0, 66), kEnd = RGBColor(0, 0, 217);

QImage Paint(int w, int h, QRect rect = {}) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  QPainter p(&image);
  PaintGradient(p, rect.isNull() ? QRect(0, 0, w, h) : rect, kStart, gsRings, kEnd);
  return image;
}

QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

}  // namespace

TEST(MulDiv, RoundsHalvesAwayFromZero) {
  const struct {
    int a, b, c, want;
  } cases[] = {{1, 1, 2, 1}, {3, 1, 2, 2}, {-1, 1, 2, -1}, {1, -3, 2, -2}, {894, 151, 896, 151},
               {20, 151, 896, 3}, {0, 151, 896, 0}, {5, 7, 0, -1}, {1 << 30, 4, 8, 1 << 29}, {7, -7, -7, 7}};
  for (auto t : cases) EXPECT_EQ(MulDiv(t.a, t.b, t.c), t.want) << t.a << " " << t.b << " " << t.c;
}

TEST(Gradient, StepsRunPerChannelAndKeepToEightBits) {
  EXPECT_EQ(GradientStep(kStart, kEnd, 0, 896), kStart);
  EXPECT_EQ(GradientStep(kStart, kEnd, 896, 896), kEnd);
  EXPECT_EQ(GradientStep(kStart, kEnd, 448, 896), RGBColor(0, 0, 66 + 76));  // 75.5 rounds up
  EXPECT_EQ(GradientStep(RGBColor(200, 10, 0), RGBColor(100, 20, 255), 1, 2), RGBColor(150, 15, 128));
  // Steps past the end overflow a channel; only its low 8 bits stay.
  EXPECT_EQ(GradientStep(RGBColor(0, 0, 200), RGBColor(0, 0, 250), 6, 1), RGBColor(0, 0, (200 + 300) & 0xFF));
  EXPECT_EQ(GradientStep(kStart, kEnd, 5, 0), kStart);  // no steps: the start colour
}

TEST(Gradient, RingsOfA1024By768Backdrop) {
  const QImage image = Paint(1024, 768);
  EXPECT_EQ(image.pixel(0, 0), Rgb(0, 0, 66));
  EXPECT_EQ(image.pixel(1023, 767), Rgb(0, 0, 66));
  EXPECT_EQ(image.pixel(512, 384), Rgb(0, 0, 217));
  // Ring k lies 2k pixels in from the left, right and top edges; here the
  // vertical inset stops at 384 while the horizontal one goes on to 512.
  // Its colour is step c + d of 896: 66 + MulDiv(c + d, 151, 896).
  const struct {
    int x, y, blue;
  } cases[] = {
      {1, 300, 66},       // ring 0, 2 wide
      {2, 300, 66 + 1},   // ring 1: step 4 gives 0.67, rounded to 1
      {10, 300, 69},      // ring 5: step 20 gives 3.37
      {11, 700, 69},      // the same ring lower down
      {1013, 300, 69},    // its right strip
      {500, 200, 66 + 67},   // top strip of ring 100: step 400 gives 67.4
      {300, 383, 66 + 101},  // left strip of ring 150: step 600 gives 101.1; no later ring reaches it
  };
  for (auto t : cases) {
    SCOPED_TRACE(testing::Message() << t.x << "," << t.y);
    EXPECT_EQ(qBlue(image.pixel(t.x, t.y)), t.blue);
    EXPECT_EQ(qRed(image.pixel(t.x, t.y)), 0);
    EXPECT_EQ(qGreen(image.pixel(t.x, t.y)), 0);
  }
  // Every pixel is painted.
  for (int y = 0; y < 768; y += 7)
    for (int x = 0; x < 1024; x += 5) ASSERT_NE(image.pixel(x, y), qRgb(255, 0, 255)) << x << "," << y;
}

TEST(Gradient, TinyAndReversedRectangles) {
  EXPECT_EQ(Paint(1, 1).pixel(0, 0), Rgb(0, 0, 66));  // no steps: the start colour
  QImage empty(1, 1, QImage::Format_RGB32);
  empty.fill(Qt::magenta);
  {
    QPainter p(&empty);
    PaintGradient(p, QRect(0, 0, 0, 0), kStart, gsRings, kEnd);
  }
  EXPECT_EQ(empty.pixel(0, 0), qRgb(255, 0, 255));  // nothing to paint
  // A rectangle given right to left, bottom to top, paints as its normal form.
  const QImage a = Paint(40, 30);
  const QImage b = Paint(40, 30, QRect(40, 30, -40, -30));
  EXPECT_EQ(a, b);
  // Any other style fills with the start colour.
  QImage other(8, 8, QImage::Format_RGB32);
  {
    QPainter p(&other);
    PaintGradient(p, other.rect(), kStart, 1, kEnd);
  }
  EXPECT_EQ(other.pixel(4, 4), Rgb(0, 0, 66));
}

TEST(Progress, RoundsToTheNearestHalvesToEven) {
  const struct {
    int64_t copied, total;
    int percent;
  } cases[] = {{1, 8, 12}, {3, 8, 38}, {5, 8, 62}, {7, 8, 88}, {0, 0, 0}, {5, 0, 0}, {5, -1, 0}, {0, 10, 0},
               {10, 10, 100}, {1, 3, 33}, {2, 3, 67}, {int64_t(3) << 40, int64_t(8) << 40, 38}};
  for (auto t : cases) EXPECT_EQ(ProgressPercent(t.copied, t.total), t.percent) << t.copied << "/" << t.total;
}
