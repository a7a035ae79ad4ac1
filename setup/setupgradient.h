// The installer backdrop's gradient.
#pragma once

#include <QRect>
#include <cstdint>

#include "colors.h"

class QPainter;

// The gradient styles; the backdrop uses only rings.
enum TGradientStyle : int { gsRings = 4 };

// a * b / c rounded to the nearest integer (halves away from zero) with a
// 64-bit product; -1 when c is 0, as the platform's MulDiv answers.
int MulDiv(int a, int b, int c);

// The colour of step n of n-count from `start` to `end`: per channel
// start + MulDiv(n, end - start, count), kept to 8 bits; the start colour
// when count is 0.
TColor GradientStep(TColor start, TColor end, int n, int count);

// Fills `rect` from `start` to `end`. gsRings: concentric rings 2 pixels wide
// from the start colour at the edges to the end colour in the centre. Any
// other style fills the rectangle with the start colour.
void PaintGradient(QPainter& canvas, QRect rect, TColor start, int style, TColor end);
