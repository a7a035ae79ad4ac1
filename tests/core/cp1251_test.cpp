/*
 * Checks the conversions between cp1251, Unicode and UTF-8, and the byte-string helpers built
 * around that code page: case mapping, comparison, trimming, searching and the string table.
 * Expected Cyrillic text is written as UTF-8 and passed through FromUtf8, so those later checks
 * rely on the conversion tested first.
 */
#include "cp1251.h"

#include <gtest/gtest.h>

#include "stringtable.h"

TEST(Cp1251, EveryByteRoundTripsThroughUnicode) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int b = 0; b < 256; ++b) {
    char32_t cp = cp1251::ToUnicode(static_cast<uint8_t>(b));
    EXPECT_EQ(cp1251::FromUnicode(cp), b) << "byte " << b;
  }
  EXPECT_EQ(cp1251::ToUnicode(0x98), U'\u0098');
  EXPECT_EQ(cp1251::ToUnicode(0xC0), U'А');
  EXPECT_EQ(cp1251::ToUnicode(0xB8), U'ё');
  EXPECT_EQ(cp1251::ToUnicode(0xB9), U'№');
  EXPECT_EQ(cp1251::FromUnicode(U'€'), 0x88);
  // -1 lies outside 0..255, so a failed lookup cannot be mistaken for a byte.
  EXPECT_EQ(cp1251::FromUnicode(U'ä'), -1);
}

TEST(Cp1251, Utf8ConversionReplacesWhatCp1251CannotHold) {
  EXPECT_EQ(cp1251::FromUtf8("Ёж"), "\xA8\xE6");
  EXPECT_EQ(cp1251::ToUtf8("\xA8\xE6"), "Ёж");
  // The character takes three bytes in UTF-8 but leaves a single question mark: replacement works
  // per character.
  EXPECT_EQ(cp1251::FromUtf8("a中b"), "a?b");
  EXPECT_EQ(cp1251::FromUtf8("\xFF"), "?");
}

TEST(Cp1251, Cp1252TableForTheTranscriptionFont) {
  EXPECT_EQ(cp1251::Cp1252ToUnicode(0xE6), U'æ');
  EXPECT_EQ(cp1251::Cp1252ToUnicode(0x41), U'A');
  EXPECT_EQ(cp1251::Cp1252ToUnicode(0x80), U'€');
}

TEST(AnsiCase, UpperTablePairs) {
  struct Pair { uint8_t lower, upper; };
  const Pair pairs[] = {
      {'a', 'A'}, {'z', 'Z'}, {0xE0, 0xC0}, {0xFF, 0xDF}, {0xB8, 0xA8}, {0xA2, 0xA1}, {0xB3, 0xB2},
      {0xB4, 0xA5}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xBC, 0xA3}, {0xBE, 0xBD}, {0x83, 0x81}, {0x90, 0x80},
      {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(AnsiUpperChar(p.lower), p.upper) << int(p.lower);
    // Checking both directions requires each pair to be one-to-one.
    EXPECT_EQ(AnsiLowerChar(p.upper), p.lower) << int(p.upper);
    EXPECT_EQ(AnsiUpperChar(p.upper), p.upper);
  }
  // Unchanged: micro sign, digits, punctuation, the undefined byte.
  for (uint8_t b : {uint8_t(0xB5), uint8_t('1'), uint8_t('_'), uint8_t(0x98), uint8_t(0xA0)}) {
    EXPECT_EQ(AnsiUpperChar(b), b);
    EXPECT_EQ(AnsiLowerChar(b), b);
  }
  EXPECT_EQ(AnsiUpper(cp1251::FromUtf8("Ёжик in the fog")), cp1251::FromUtf8("ЁЖИК IN THE FOG"));
  EXPECT_TRUE(AnsiSameText(cp1251::FromUtf8("звук"), cp1251::FromUtf8("ЗВУК")));
  EXPECT_LT(AnsiCompareText("A", "AB"), 0);
  // Shows that folding goes to upper case: Z is 0x5A, below the underscore at 0x5F, whereas a
  // lower-case z at 0x7A would sort above it.
  EXPECT_LT(AnsiCompareText("Z", "_"), 0);
}

TEST(Trim, RemovesEveryCharacterOfCode32OrBelow) {
  EXPECT_EQ(Trim("\t\r\n\x01 word \x01\t"), "word");
  EXPECT_EQ(TrimLeft("\t a b "), "a b ");
  EXPECT_EQ(TrimRight(" a b \r\n"), " a b");
  EXPECT_EQ(Trim("\x20\x1F"), "");
  // 0xA0 (no-break space) is above 32 and stays.
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");
}

TEST(Pos, OneBasedOrZero) {
  EXPECT_EQ(Pos("b", "abc"), 2);
  EXPECT_EQ(Pos("x", "abc"), 0);
  // An empty search string counts as not found, not as a match at position 1.
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(Pos("abc", "ab"), 0);
}

TEST(StringTable, AnswersCp1251) {
  EXPECT_EQ(LoadStr(65286), cp1251::FromUtf8("Русский"));
  EXPECT_EQ(LoadStr(65287), cp1251::FromUtf8("Английский"));
  EXPECT_EQ(LoadStr(65280), cp1251::FromUtf8("Ошибка чтения данных из потока."));
  // An unknown number yields an empty string and no error.
  EXPECT_EQ(LoadStr(1), "");
}
