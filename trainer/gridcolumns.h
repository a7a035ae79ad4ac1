// The word grid's column globals: which column holds the native words and
// which the foreign words.
#pragma once

#include <cstdint>

// 0 and 1 normally, swapped while the dictionary view is inverted; the
// training commands set them for the dialog's direction and put them back.
extern int32_t KeyCol;
extern int32_t TransCol;
