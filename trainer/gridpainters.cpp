/*
 * Paints grid cells off screen and formats time spans as text. DrawWordGridCell and
 * DrawResultGridCell decide whether a cell shows its text and whether it is red, then leave the
 * drawing to PaintCell. That function fills a bitmap, adds text or a sunken frame, inverts the
 * focus outline last and copies the result to the grid's canvas. FormatDuration stands apart and
 * uses no grid state.
 */
#include "gridpainters.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "colors.h"
#include "controlbase.h"
#include "cp1251.h"
#include "fontspec_qt.h"
#include "gridcolumns.h"
#include "preferences.h"
#include "qtext.h"
#include "stringgrid.h"

void GetBevelColors(int32_t lowered, TColor& topLeft, TColor& bottomRight) {
  if (lowered == 1) {
    topLeft = clBtnShadow;
    bottomRight = clBtnHighlight;
  } else {
    topLeft = clBtnHighlight;
    bottomRight = clBtnShadow;
  }
}

void DrawSunkenField(QPainter& p, QRect& r) {
  TColor tl, br;
  // Any value but 1 means raised; 2 is used here for the outer ring.
  GetBevelColors(2, tl, br);
  // Takes `r` by reference and shrinks it, so the second call draws inside the first ring.
  DrawSideRings(p, r, sdAll, tl, br);
  GetBevelColors(1, tl, br);
  DrawSideRings(p, r, sdAll, tl, br);
}

namespace {

// The classic focus rectangle: every other pixel of the outline inverted.
void InvertFocusOutline(QImage& img) {
  const int w = img.width(), h = img.height();
  auto flip = [&](int x, int y) {
    if ((x + y) % 2 != 0) return;
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    // The XOR inverts the colour bits and the OR keeps the alpha byte full: 0xFFC0C0C0 becomes
    // 0xFF3F3F3F. This needs a 32-bit image.
    line[x] = (line[x] ^ 0x00FFFFFFu) | 0xFF000000u;
  };
  for (int x = 0; x < w; ++x) {
    flip(x, 0);
    // In an image one pixel high both edges are the same row, and a second flip would undo the
    // first.
    if (h > 1) flip(x, h - 1);
  }
  // The corners were handled by the loop above, so the sides skip the first and last rows.
  for (int y = 1; y < h - 1; ++y) {
    flip(0, y);
    if (w > 1) flip(w - 1, y);
  }
}

// The steps both grids share. `showText` false draws the sunken field instead
// of the text; `red` colours the highlighted cell's text.
void PaintCell(TZephStringGrid* grid, int32_t inputFontCol, int32_t aCol, int32_t aRow, const QRect& rect,
               TGridDrawState state, bool showText, bool red) {
  if (!grid || !grid->Canvas() || rect.width() <= 0 || rect.height() <= 0) return;
  QImage bitmap(rect.size(), QImage::Format_RGB32);
  const QRect local(0, 0, bitmap.width(), bitmap.height());
  {
    // The inner block ends the painter before the pixels are changed directly.
    QPainter p(&bitmap);
    p.setFont(ToQFont(aCol == inputFontCol ? Preferances.InputFont : Preferances.OutputFont));
    const bool header = aRow == 0;
    p.fillRect(local, toQColor(header ? clGreen : clSilver));
    if (showText) {
      const QString text = ToQString(CutTo(grid->GetCells(aCol, aRow), kGridTextMax));
      const QFontMetrics fm = p.fontMetrics();
      // Text wider than the cell gets a negative x and loses both ends: 120 pixels in a 100-pixel
      // cell start at -10.
      const int x = (local.width() - fm.horizontalAdvance(text)) / 2;
      const int y = (local.height() - fm.height()) / 2;
      p.save();
      p.setClipRect(local);
      p.setPen(toQColor(red ? clRed : header ? clWhite : clBlack));
      // drawText() takes the baseline, hence the added ascent.
      p.drawText(x, y + fm.ascent(), text);
      p.restore();
      const QColor white = toQColor(clWhite);
      p.fillRect(QRect(0, 0, 1, local.height()), white);
      p.fillRect(QRect(0, 0, local.width(), 1), white);
    } else {
      // A copy, because DrawSunkenField shrinks its argument.
      QRect r = local;
      DrawSunkenField(p, r);
    }
  }
  // The match is exact: a state with any further flag gets no outline.
  if (state == (gdSelected | gdFocused)) InvertFocusOutline(bitmap);
  grid->Canvas()->drawImage(rect.topLeft(), bitmap);
}

}  // namespace

void DrawWordGridCell(TZephStringGrid* grid, int32_t viewMode, int32_t inputFontCol, int32_t highlightCol,
                      int32_t highlightRow, int32_t aCol, int32_t aRow, const QRect& rect, TGridDrawState state) {
  const bool highlighted = aCol == highlightCol && aRow == highlightRow;
  // The columns are read from the globals at each call, so a swap of KeyCol and TransCol also
  // swaps what modes 1 and 2 reveal.
  const bool showText = viewMode == 0 || (viewMode == 1 && aCol == TransCol) || (viewMode == 2 && aCol == KeyCol) ||
                        aRow == 0 || highlighted;
  PaintCell(grid, inputFontCol, aCol, aRow, rect, state, showText, highlighted);
}

void DrawResultGridCell(TZephStringGrid* grid, int32_t inputFontCol, int32_t aCol, int32_t aRow, const QRect& rect,
                        TGridDrawState state) {
  PaintCell(grid, inputFontCol, aCol, aRow, rect, state, true, false);
}

std::string FormatDuration(int64_t milliseconds, const std::string& separator, bool withoutSeconds) {
  const int64_t s = (milliseconds - milliseconds % 1000) / 1000;
  const int64_t seconds = s % 60;
  // Seconds are removed first so the division by 60 is exact: 359999 s leaves 359940, or 5999
  // minutes, giving 99 hours and 59 minutes.
  const int64_t minutes = ((s - seconds) / 60) % 60;
  const int64_t hours = ((s - seconds) / 60) / 60;
  auto twoDigits = [](int64_t v) {
    std::string t = std::to_string(v);
    return t.size() < 2 ? "0" + t : t;
  };
  std::string result = twoDigits(hours) + separator + twoDigits(minutes);
  // Leaving seconds out drops them without rounding: 119999 ms gives "00:01" with ":" as
  // separator.
  if (!withoutSeconds) result += separator + twoDigits(seconds);
  return CutTo(result, 255);
}
