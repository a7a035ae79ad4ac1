// Colours as the records store them: 0x00BBGGRR, or a system colour
// 0x80000000 | index that is resolved only when drawn.
#pragma once

#include <cstdint>

using TColor = int32_t;

// The OR is done on unsigned values because 0x80000000 does not fit an int32_t; the cast then
// makes the result negative. Index 5 gives 0x80000005. An index has to stay below 0x01000000, or
// it spills into the top byte and IsSysColor no longer recognises the result.
constexpr TColor MakeSysColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<uint32_t>(index)); }
// Compares the whole top byte rather than the sign bit alone, so -1 (top byte 0xFF) and clNone
// (0x1F) are not system colours.
constexpr bool IsSysColor(TColor c) { return (static_cast<uint32_t>(c) & 0xFF000000u) == 0x80000000u; }
// Nothing is masked, so each component must be 0 to 255: RGBColor(255, 255, 232) gives 0x00E8FFFF,
// while a green of 256 would become one step of blue.
constexpr TColor RGBColor(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// The top byte 0x1F keeps this apart from both fixed and system colours. Code that looked only at
// the low three bytes would take it for clWhite.
constexpr TColor clNone = 0x1FFFFFFF;

constexpr TColor clScrollBar = MakeSysColor(0);
constexpr TColor clBackground = MakeSysColor(1);
constexpr TColor clActiveCaption = MakeSysColor(2);
constexpr TColor clInactiveCaption = MakeSysColor(3);
constexpr TColor clMenu = MakeSysColor(4);
constexpr TColor clWindow = MakeSysColor(5);
constexpr TColor clWindowFrame = MakeSysColor(6);
constexpr TColor clMenuText = MakeSysColor(7);
constexpr TColor clWindowText = MakeSysColor(8);
constexpr TColor clCaptionText = MakeSysColor(9);
constexpr TColor clActiveBorder = MakeSysColor(10);
constexpr TColor clInactiveBorder = MakeSysColor(11);
constexpr TColor clAppWorkSpace = MakeSysColor(12);
constexpr TColor clHighlight = MakeSysColor(13);
constexpr TColor clHighlightText = MakeSysColor(14);
constexpr TColor clBtnFace = MakeSysColor(15);
constexpr TColor clBtnShadow = MakeSysColor(16);
constexpr TColor clGrayText = MakeSysColor(17);
constexpr TColor clBtnText = MakeSysColor(18);
constexpr TColor clInactiveCaptionText = MakeSysColor(19);
constexpr TColor clBtnHighlight = MakeSysColor(20);
constexpr TColor cl3DDkShadow = MakeSysColor(21);
constexpr TColor cl3DLight = MakeSysColor(22);
constexpr TColor clInfoText = MakeSysColor(23);
constexpr TColor clInfoBk = MakeSysColor(24);
// The index jumps from 24 to 27 here, so a place in this list cannot be used as the index.
constexpr TColor clGradientActiveCaption = MakeSysColor(27);
constexpr TColor clGradientInactiveCaption = MakeSysColor(28);
