// Owner-draw painters of the word grid and of the results grid, the bevel
// colours of their sunken fields, and the text of the training clock. Fonts
// and colours come from the global preferences at every call; each call
// draws into a bitmap of its own and copies it in one go (no flicker).
#pragma once

#include <QRect>
#include <cstdint>
#include <string>

#include "grid.h"  // TGridDrawState
#include "tcolor.h"

class QPainter;
class TZephStringGrid;

// lowered = 1: button shadow top-left and button highlight bottom-right; any
// other value the other way round.
void GetBevelColors(int32_t lowered, TColor& topLeft, TColor& bottomRight);

// The double frame of a sunken field on `r`: a raised 1-pixel ring, then a
// lowered one inside it. `r` shrinks by 2 on every side.
void DrawSunkenField(QPainter& p, QRect& r);

// A cell of the main word grid, on the grid's canvas (nothing outside its
// painting). viewMode 0 shows every word, 1 only the TransCol column, 2 only
// the KeyCol column; the header row and the highlighted cell (its word in
// red) always show their text, the other cells show an empty sunken field.
// The column inputFontCol is drawn in InputFont, the others in OutputFont.
void DrawWordGridCell(TZephStringGrid* grid, int32_t viewMode, int32_t inputFontCol, int32_t highlightCol,
                      int32_t highlightRow, int32_t aCol, int32_t aRow, const QRect& rect, TGridDrawState state);

// A cell of the results grid: the word grid's look with every text shown and
// nothing highlighted.
void DrawResultGridCell(TZephStringGrid* grid, int32_t inputFontCol, int32_t aCol, int32_t aRow, const QRect& rect,
                        TGridDrawState state);

// Hours (not reduced to days), minutes and, unless withoutSeconds, seconds of
// a span, each at least two digits, joined by `separator`: 3725000 gives
// "01:02:05". Every division truncates toward zero. 64 bits, as a training's
// time limit in milliseconds passes 32 bits (100,000 minutes is 6e9 ms).
std::string FormatDuration(int64_t milliseconds, const std::string& separator, bool withoutSeconds);
