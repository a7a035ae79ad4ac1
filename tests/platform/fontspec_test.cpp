/*
 * Checks the conversions between FontSpec records and QFont in both directions, the colour lookup
 * and the mapping of old face names to installed ones. Spec builds the records, ToQFont turns them
 * into fonts, and the round trip brings them back with FromQFont over a base record. The last test
 * alone creates a QGuiApplication, because it asks the font system which face is really drawn, and
 * it must install the substitutions before it asks.
 */
#include "fontspec_qt.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

FontSpec Spec(std::string name, int32_t size, uint8_t style, uint8_t pitch = FontSpec::fpDefault) {
  FontSpec f;
  f.Name = std::move(name);
  f.SetSize(size);
  f.Style = style;
  f.Pitch = pitch;
  return f;
}

}  // namespace

TEST(FontSpecQt, ToQFontCarriesFaceHeightAndStyle) {
  QFont f = ToQFont(Spec("Times New Roman", 12, FontSpec::fsBold));
  EXPECT_EQ(f.family(), QStringLiteral("Times New Roman"));
  // 12 points give 12 * 96 / 72 = 16 pixels, the scale of a 96 dpi screen.
  EXPECT_EQ(f.pixelSize(), 16);
  EXPECT_TRUE(f.bold());
  EXPECT_FALSE(f.italic());

  // The record holds the name as Windows-1251 bytes, one per letter; the font must get it as
  // Unicode.
  QFont all = ToQFont(Spec("\xC0\xF0\xE8\xE0\xEB", 8,
                           FontSpec::fsBold | FontSpec::fsItalic | FontSpec::fsUnderline | FontSpec::fsStrikeOut,
                           FontSpec::fpFixed));
  EXPECT_EQ(all.family(), QString::fromUtf8("Ариал"));
  // 8 * 96 / 72 = 10.67, rounded to 11.
  EXPECT_EQ(all.pixelSize(), 11);
  EXPECT_TRUE(all.bold() && all.italic() && all.underline() && all.strikeOut());
  EXPECT_TRUE(all.fixedPitch());
}

TEST(FontSpecQt, OddHeightsStaySane) {
  FontSpec f;
  f.Height = 20;  // a cell height
  EXPECT_EQ(ToQFont(f).pixelSize(), 20);
  // The sign is dropped and the size capped, so a broken height cannot ask for a gigantic font.
  f.Height = -2147483647;  // from a damaged file
  EXPECT_EQ(ToQFont(f).pixelSize(), 4096);
  // Zero means no height given: the size of a default QFont stays.
  f.Height = 0;
  EXPECT_EQ(ToQFont(f).pixelSize(), QFont().pixelSize());
}

TEST(FontSpecQt, FromQFontRoundTripsAndKeepsCharsetAndColour) {
  for (const FontSpec& s : {Spec("Sampa", 30, FontSpec::fsBold), Spec("DejaVu Sans", 8, 0),
                            Spec("\xD2\xE0\xE9\xEC\xF1", 14, FontSpec::fsItalic | FontSpec::fsUnderline, FontSpec::fpFixed)}) {
    // A QFont has no place for charset and colour, so FromQFont has to take both from the base
    // record.
    FontSpec base = s;
    base.Charset = 204;
    base.Color = clNavy;
    FontSpec back = FromQFont(ToQFont(s), base);
    EXPECT_EQ(back.Name, s.Name);
    EXPECT_EQ(back.Height, s.Height);
    // 14 points become 18.67, so 19 pixels, and 19 * 72 / 96 = 14.25 has to come back as 14.
    EXPECT_EQ(back.Size(), s.Size());
    EXPECT_EQ(back.Style, s.Style);
    EXPECT_EQ(back.Pitch, s.Pitch);
    EXPECT_EQ(back.Charset, 204);
    EXPECT_EQ(back.Color, clNavy);
  }
  QFont pt(QStringLiteral("Arial"));
  // A font sized in points reports no pixel size, so the height must be worked out from the
  // points.
  pt.setPointSize(12);
  EXPECT_EQ(FromQFont(pt).Height, -16);
  EXPECT_EQ(FontColor(FontSpec()), QColor(0, 0, 0));  // clWindowText
  FontSpec red;
  red.Color = clRed;
  EXPECT_EQ(FontColor(red), QColor(255, 0, 0));
}

TEST(FontSpecQt, OldFaceNamesDrawWithInstalledFaces) {
  // The application keeps references to argc and argv, so both are declared before it and outlive
  // it.
  int argc = 1;
  char name[] = "fontspec_test";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  InstallFontSubstitutions();
  EXPECT_TRUE(QFont::substitutes(QStringLiteral("MS Sans Serif")).contains(QStringLiteral("DejaVu Sans"), Qt::CaseInsensitive));
  EXPECT_TRUE(QFont::substitutes(QStringLiteral("Times New Roman Cyr")).contains(QStringLiteral("Times New Roman"), Qt::CaseInsensitive));

  EXPECT_EQ(QFontInfo(ToQFont(Spec("MS Sans Serif", 8, 0))).family(), QStringLiteral("DejaVu Sans"));
  const QString serif = QFontInfo(ToQFont(Spec("Times New Roman Cyr", 12, 0))).family();
  EXPECT_TRUE(serif == QStringLiteral("Liberation Serif") || serif == QStringLiteral("Times New Roman")) << serif.toStdString();
  // The record keeps the old name; only drawing maps it.
  EXPECT_EQ(ToQFont(Spec("MS Sans Serif", 8, 0)).family(), QStringLiteral("MS Sans Serif"));

  // Asked for its installed face, Qt draws an old name with the very face and
  // style it falls back to for the name itself.
  for (const char* old : {"MS Sans Serif", "Arial", "Times New Roman", "Times New Roman Cyr", "Courier New", "Tahoma",
                          "times new roman"}) {
    const QString face = InstalledFace(QString::fromLatin1(old));
    EXPECT_TRUE(QFontDatabase::hasFamily(face)) << old << " -> " << face.toStdString();
    for (const bool bold : {false, true})
      for (const bool italic : {false, true}) {
        QFont asked(QString::fromLatin1(old));
        asked.setPixelSize(13);
        asked.setBold(bold);
        asked.setItalic(italic);
        // The copy differs in its family alone, so a mismatch can only come from the face chosen.
        QFont direct = asked;
        direct.setFamily(face);
        const QFontInfo want(asked), got(direct);
        EXPECT_EQ(got.family(), want.family()) << old << " bold " << bold << " italic " << italic;
        EXPECT_EQ(got.styleName(), want.styleName()) << old << " bold " << bold << " italic " << italic;
      }
  }
  // Installed faces and names without twins stay as they are.
  for (const char* kept : {"DejaVu Sans", "Liberation Serif", "Bitmapped", ""})
    EXPECT_EQ(InstalledFace(QString::fromLatin1(kept)), QString::fromLatin1(kept));
}
