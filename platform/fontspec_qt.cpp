/*
 * Font records become QFont objects in ToQFont and return through FromQFont, with sizes held as
 * pixel heights. The two are not exact inverses: a positive height returns negative, and one
 * beyond 4096 pixels returns as -4096.
 */
#include "fontspec_qt.h"

#include <algorithm>
#include <cmath>

#include "colors.h"
#include "cp1251.h"
#include "qtext.h"

void InstallFontSubstitutions() {
  // fontconfig knows the metric twins of "Times New Roman" and "Arial"; these
  // two old names need telling.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
  QFont::insertSubstitutions(QStringLiteral("Times New Roman Cyr"),
                             {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
}

QFont ToQFont(const FontSpec& spec) {
  QFont f(ToQString(spec.Name));
  if (spec.Height != 0) {
    // Widened before the sign is dropped, since the negative of the lowest int32 does not fit in
    // 32 bits. Heights of -13 and 13 both give 13 pixels.
    int64_t px = spec.Height < 0 ? -static_cast<int64_t>(spec.Height) : spec.Height;
    // A damaged file may hold any height.
    f.setPixelSize(static_cast<int>(std::min<int64_t>(px, 4096)));
  }
  f.setBold(spec.Style & FontSpec::fsBold);
  f.setItalic(spec.Style & FontSpec::fsItalic);
  f.setUnderline(spec.Style & FontSpec::fsUnderline);
  f.setStrikeOut(spec.Style & FontSpec::fsStrikeOut);
  if (spec.Pitch == FontSpec::fpFixed) {
    f.setFixedPitch(true);
    f.setStyleHint(QFont::TypeWriter);
  }
  return f;
}

QColor FontColor(const FontSpec& spec) { return toQColor(spec.Color); }

FontSpec FromQFont(const QFont& font, const FontSpec& base) {
  FontSpec s = base;
  s.Name = CutTo(FromQString(font.family()), 255);
  // A QFont sized in points reports a pixel size of -1, so its height is worked out at 72 points
  // to the inch: 36 points give half of kFontPixelsPerInch, rounded. With neither size, the height
  // of base stays.
  if (font.pixelSize() > 0)
    s.Height = -font.pixelSize();
  else if (font.pointSizeF() > 0)
    s.Height = -static_cast<int32_t>(std::lround(font.pointSizeF() * kFontPixelsPerInch / 72.0));
  uint8_t style = 0;
  if (font.bold()) style |= FontSpec::fsBold;
  if (font.italic()) style |= FontSpec::fsItalic;
  if (font.underline()) style |= FontSpec::fsUnderline;
  if (font.strikeOut()) style |= FontSpec::fsStrikeOut;
  s.Style = style;
  // Other pitch values from base survive a font that is not fixed.
  if (font.fixedPitch())
    s.Pitch = FontSpec::fpFixed;
  else if (s.Pitch == FontSpec::fpFixed)
    s.Pitch = FontSpec::fpDefault;
  return s;
}
