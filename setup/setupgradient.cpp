/*
 * Paints a two-colour gradient from plain filled rectangles. PaintGradient walks inward in steps
 * of 2 pixels, asks GradientStep for the colour of each ring, and GradientStep works out the three
 * channels one at a time through MulDiv. No state is kept between calls.
 */
#include "setupgradient.h"

#include <QPainter>
#include <cstdlib>
#include <utility>

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t product = int64_t(a) * b;
  // Rounds on absolute values and puts the sign back afterwards, so both directions round alike:
  // MulDiv(-7, 1, 2) gives (7 + 1) / 2 = 4 and returns -4.
  const int64_t magnitude = (std::llabs(product) + std::llabs(int64_t(c)) / 2) / std::llabs(int64_t(c));
  return static_cast<int>((product < 0) != (c < 0) ? -magnitude : magnitude);
}

TColor GradientStep(TColor start, TColor end, int n, int count) {
  if (count <= 0) return start & 0xFFFFFF;
  TColor color = 0;
  for (int shift : {0, 8, 16}) {
    // With a channel going from 66 to 217, step 1 of 2 adds MulDiv(1, 151, 2) = 76 and gives 142.
    // A falling channel gets a negative addend.
    const int from = int((start >> shift) & 0xFF), to = int((end >> shift) & 0xFF);
    color |= TColor((from + MulDiv(n, to - from, count)) & 0xFF) << shift;
  }
  return color;
}

void PaintGradient(QPainter& canvas, QRect rect, TColor start, int style, TColor end) {
  // Normalised as the platform's rectangles are: the far edges lie one past
  // the last pixel, and a negative width or height runs back from the corner.
  int left = rect.x(), top = rect.y();
  int right = left + rect.width(), bottom = top + rect.height();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  rect = QRect(left, top, right - left, bottom - top);
  const QBrush previous = canvas.brush();
  if (style != gsRings) {
    canvas.fillRect(rect, toQColor(start));
    return;
  }
  const int w = rect.width(), h = rect.height();
  const int count = w / 2 + h / 2;
  int c = 0, d = 0;
  // No 24-bit colour equals this value, so the first pass always builds the brush. Later passes
  // reuse it while neighbouring steps round to the same colour.
  TColor shown = ~TColor(0);
  QBrush brush;
  while (true) {
    const TColor color = GradientStep(start, end, c + d, count);
    if (color != shown) {
      brush = QBrush(toQColor(color));
      shown = color;
    }
    canvas.fillRect(QRect(left + c, top + d, 2, h - 2 * d), brush);
    canvas.fillRect(QRect(right - c - 1, top + d, 2, h - 2 * d), brush);
    canvas.fillRect(QRect(left + c, top + d, w - 2 * c, 2), brush);
    canvas.fillRect(QRect(left + c, bottom - d - 2, w - 2 * c, 2), brush);
    // Each axis stops at its own half, so on a wide rectangle only c goes on growing once d has
    // reached the middle.
    const bool rows = d < h / 2, columns = c < w / 2;
    if (rows) d += 2;
    if (columns) c += 2;
    if (!(d < h / 2) && !(c < w / 2)) break;
  }
  canvas.setBrush(previous);
}
