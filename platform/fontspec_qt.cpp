/*
 * Converts stored font records to QFont and back, and finds an installed face for the old names
 * those records carry. ToQFont and FromQFont mirror each other for name, height, style bits and
 * fixed pitch, while colour goes through FontColor alone. InstalledFace keeps its answers in a
 * cache that lasts until the font database or the application object changes.
 */
#include "fontspec_qt.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>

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

QString InstalledFace(const QString& family) {
  // The faces fontconfig draws these names with, the one it picks first.
  static const struct {
    const char* name;
    const char* faces[2];
  } kTwins[] = {
      {"MS Sans Serif", {"DejaVu Sans", "Liberation Sans"}},
      {"Arial", {"Liberation Sans", "DejaVu Sans"}},
      {"Times New Roman", {"Liberation Serif", "DejaVu Serif"}},
      {"Times New Roman Cyr", {"Times New Roman", "Liberation Serif"}},
      {"Courier New", {"Liberation Mono", "DejaVu Sans Mono"}},
      {"Tahoma", {"DejaVu Sans", "Liberation Sans"}},
  };
  // Known answers hold until fonts are added or removed.
  static QHash<QString, QString> known;
  static QPointer<QGuiApplication> watched;
  // The pointer turns null when its application object is destroyed, so a new object empties the
  // cache and gets its own connection; the old connection went with the old object.
  if (watched != qGuiApp) {
    known.clear();
    watched = qGuiApp;
    if (watched) QObject::connect(watched, &QGuiApplication::fontDatabaseChanged, [] { known.clear(); });
  }
  const auto found = known.constFind(family);
  if (found != known.constEnd()) return *found;
  QString face = family;
  for (const auto& twin : kTwins) {
    if (family.compare(QLatin1StringView(twin.name), Qt::CaseInsensitive) != 0) continue;
    // A family that is installed keeps its own name; a twin is taken only for a missing one, and
    // if neither twin exists the name stays too.
    if (!QFontDatabase::hasFamily(family)) {
      for (const char* candidate : twin.faces)
        if (QFontDatabase::hasFamily(QLatin1StringView(candidate))) {
          face = QLatin1StringView(candidate);
          break;
        }
    }
    break;
  }
  known.insert(family, face);
  return face;
}

QFont ToQFont(const FontSpec& spec) {
  QFont f(ToQString(spec.Name));
  if (spec.Height != 0) {
    // Widened before the sign changes, because the lowest 32-bit value has no positive
    // counterpart. A height of -13 gives 13 pixels, 100000 is held to 4096.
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
  // A QFont sized in points reports a pixel size of -1, so points are converted then: at 96 pixels
  // per inch, 10 points give 13.3 and are stored as -13. With neither size the height of `base`
  // remains.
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
  // A font without fixed pitch resets only a fixed pitch in `base`; other pitch values survive.
  if (font.fixedPitch())
    s.Pitch = FontSpec::fpFixed;
  else if (s.Pitch == FontSpec::fpFixed)
    s.Pitch = FontSpec::fpDefault;
  return s;
}
