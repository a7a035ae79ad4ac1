/*
 * Checks the preferences record down to its bytes: 624 bytes of fixed fields, then ten font
 * records of 280 bytes, 3424 in all. An image built by hand is compared with what the writer
 * produces from the defaults, and a record with changed values is sent through writer and reader.
 * Streams and files cut at chosen sizes show the difference between the two readers: the stream
 * reader keeps what it got, while the file loader leaves the caller's record alone. One global
 * record is shared by the tests, so the test that changes it puts it back.
 */
#include "preferences.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "testutil.h"

namespace {

using testutil::Bytes;
using testutil::Image;

// Lays out 280 bytes: a length byte with 255 characters (256), charset and padding (260), color
// (264), height (268), pitch and padding (272), size (276), style and padding (280).
void FontRec(Image& im, std::string_view name, uint8_t charset, int32_t color, int32_t height, uint8_t pitch,
             int32_t size, uint8_t style) {
  im.sstr(name, 255).u8(charset).zeros(3).i32(color).i32(height).u8(pitch).zeros(3).i32(size).u8(style).zeros(3);
}

// The defaults, written by hand from the record tables.
Bytes GoldenDefaults() {
  Image im;
  im.zeros(524)                      // reserved
      .zeros(8)                      // 524, 528: InputFont, OutputFont slots
      .u8(0).zeros(3)                // 532 reserved, padding
      .u8(3).zeros(3)                // 536 InputTips
      .zeros(8)                      // 540, 544 font slots
      .i32(0x00CAFFCA)               // 548 InputTipsColor
      .u8(3).zeros(3)                // 552 OutputTips
      .zeros(8)                      // 556, 560 font slots
      .i32(0x00CAFFCA)               // 564 OutputTipsColor
      .zeros(16)                     // 568..580 print font slots
      .bytes({0x00, 0x00, 0x00, 0x40})   // 584 LeftField 2.0
      .bytes({0x00, 0x00, 0x00, 0x3F})   // 588 RightField 0.5
      .bytes({0x00, 0x00, 0x80, 0x3F})   // 592 TopField 1.0
      .bytes({0x00, 0x00, 0x80, 0x3F})   // 596 BottomField 1.0
      .bytes({0x00, 0x00, 0xA0, 0x40})   // 600 CellWidth 5.0
      .bytes({0x00, 0x00, 0x00, 0x3F})   // 604 CellHeight 0.5
      .u8(0x0F).zeros(3)             // 608 PrintFlags
      .i32(0)                        // 612 TimeLimit
      .u8(0x2D).u8(0).u8(0).u8(0)    // 616 TrainingFlags, TrainingTips, TrainLevel, spare
      .u8(7).zeros(3);               // 620 SoundFlags
  // The value has its top bit set and does not fit a positive int32_t, hence the cast from
  // unsigned.
  const int32_t clWindowTextValue = static_cast<int32_t>(0x80000008u);
  // Height follows from size as -(size × 96 / 72), rounded: 8 gives -11, 30 gives -40 and 12 gives
  // -16. Both are stored, so they must agree in every record built here. The order of the ten
  // records is part of the format.
  auto plain = [&] { FontRec(im, "DejaVu Sans", 1, clWindowTextValue, -11, 0, 8, 0); };
  plain();                                                      // InputFont
  plain();                                                      // OutputFont
  plain();                                                      // InputTipsTranslationFont
  FontRec(im, "Sampa", 1, clWindowTextValue, -40, 0, 30, 1);    // InputTipsTranscriptionFont
  plain();                                                      // OutputTipsTranslationFont
  FontRec(im, "Sampa", 1, clWindowTextValue, -40, 0, 30, 1);    // OutputTipsTranscriptionFont
  for (int i = 0; i < 3; ++i) FontRec(im, "Times New Roman", 1, clWindowTextValue, -16, 0, 12, 1);
  FontRec(im, "Sampa", 1, clWindowTextValue, -16, 0, 12, 1);    // PrnTranscriptionFont
  return im.bytes();
}

TPreferances Defaults() {
  TPreferances p;
  SetDefaultPreferances(p);
  return p;
}

Bytes Write(const TPreferances& p) {
  TMemoryStream m;
  EXPECT_TRUE(WritePreferances(m, p));
  return m.Bytes();
}

// A record that differs from the defaults everywhere, reserved bytes included.
TPreferances Patterned() {
  TPreferances p = Defaults();
  // The cast wraps at 256, and neighbouring bytes always differ, so reserved bytes written one
  // position off would show up.
  for (size_t i = 0; i < p.Reserved.size(); ++i) p.Reserved[i] = static_cast<uint8_t>(i * 7 + 1);
  p.Reserved532 = 0xA5;
  p.Spare = 0x5A;
  p.InputTips = 1;
  p.OutputTips = 2;
  p.InputTipsColor = clBtnFace;
  p.OutputTipsColor = 0x00123456;
  p.LeftField = 1.25f;
  p.CellHeight = 0.75f;
  p.PrintFlags = 9;
  // A negative number checks that the sign survives the four bytes.
  p.TimeLimit = -3;
  p.TrainingFlags = 0xFF;
  p.TrainingTips = 2;
  p.TrainLevel = 1;
  p.SoundFlags = 5;
  p.InputFont.Name = "\xD2\xE5\xF1\xF2";  // cp1251 "Тест"
  p.InputFont.Charset = 204;
  p.InputFont.Color = clNavy;
  p.InputFont.Pitch = FontSpec::fpFixed;
  p.InputFont.Style = FontSpec::fsItalic | FontSpec::fsStrikeOut;
  // SetSize also sets the height, here to -27 (20 × 96 / 72 = 26.67). The reader computes the
  // height from the stored size, so a height that did not match would not survive the round trip.
  p.PrnTitleFont.SetSize(20);
  return p;
}

}  // namespace

TEST(MulDiv, RoundsHalfAwayFromZeroAndFlagsOverflow) {
  // 8 × 96 / 72 is 10.67 and gives 11; 1 / 2 gives 1 and 3 / -2 gives -2, as halves move away from
  // zero. Division by zero and a result too large for 32 bits give -1, which is also a valid
  // result, as for -1 / 2. The last row overflows 32 bits in the product but not in the result, so
  // the product needs a wider type.
  struct Case { int32_t a, b, c, want; } cases[] = {
      {8, 96, 72, 11},    {12, 96, 72, 16},  {30, 96, 72, 40},  {-11, 72, 96, -8}, {-16, 72, 96, -12},
      {1, 1, 2, 1},       {-1, 1, 2, -1},    {3, 1, -2, -2},    {5, 0, 7, 0},      {5, 3, 0, -1},
      {0x7FFFFFFF, 96, 72, -1},              {-0x7FFFFFFF - 1, 72, 96, -1610612736},
  };
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(FontSpec, SizeAndHeightFollowTheScreenRule) {
  FontSpec f;
  EXPECT_EQ(f.Name, "DejaVu Sans");
  // The default height is -11, and 11 × 72 / 96 = 8.25 rounds to 8.
  EXPECT_EQ(f.Size(), 8);
  f.SetSize(12);
  EXPECT_EQ(f.Height, -16);
  EXPECT_EQ(f.Size(), 12);
  f.Height = 16;  // a cell height gives a negative size, as on the original platform
  EXPECT_EQ(f.Size(), -12);
}

TEST(Preferences, DefaultsWriteTheGoldenImage) {
  const Bytes golden = GoldenDefaults();
  ASSERT_EQ(golden.size(), 3424u);
  const Bytes written = Write(Defaults());
  // The size is checked before the landmarks below index into the bytes.
  ASSERT_EQ(written.size(), 3424u);
  EXPECT_EQ(written, golden);
  // A few landmarks, so a fault in the builder above cannot hide one in the writer.
  EXPECT_EQ(written[536], 0x03);
  EXPECT_EQ(Bytes(written.begin() + 548, written.begin() + 552), (Bytes{0xCA, 0xFF, 0xCA, 0x00}));
  EXPECT_EQ(Bytes(written.begin() + 584, written.begin() + 588), (Bytes{0x00, 0x00, 0x00, 0x40}));
  EXPECT_EQ(written[608], 0x0F);
  EXPECT_EQ(written[616], 0x2D);
  EXPECT_EQ(written[620], 0x07);
  // The fixed part is 624 bytes long and three font records come first, so this is the length byte
  // of the fourth name; its characters start one byte later.
  EXPECT_EQ(written[624 + 3 * 280], 5);  // "Sampa"
  EXPECT_EQ(std::string(written.begin() + 624 + 3 * 280 + 1, written.begin() + 624 + 3 * 280 + 6), "Sampa");
}

TEST(Preferences, GoldenImageReadsAsTheDefaultsAndTheGlobalStartsThere) {
  TMemoryStream m(GoldenDefaults());
  // Starts from a record with other values, so a field the reader forgot would keep its old value
  // and fail the comparison.
  TPreferances p = Patterned();
  ASSERT_TRUE(ReadPreferances(m, p));
  EXPECT_EQ(p, Defaults());
  // Holds only while no earlier test leaves the global record changed.
  EXPECT_EQ(Preferances, Defaults());
  EXPECT_TRUE(Preferances.TrainingFlags & KeepFiledLink);
}

TEST(Preferences, RoundTripKeepsReservedBytesAndFonts) {
  const TPreferances p = Patterned();
  const Bytes first = Write(p);
  TMemoryStream m(first);
  TPreferances back;
  ASSERT_TRUE(ReadPreferances(m, back));
  EXPECT_EQ(back, p);
  EXPECT_EQ(Write(back), first);
  // The expected value is 57, the pattern for index 8. With the two bytes below it shows that
  // reserved data sits at its own offset, which reading back alone would not prove.
  EXPECT_EQ(first[8], 8 * 7 + 1);
  EXPECT_EQ(first[532], 0xA5);
  EXPECT_EQ(first[619], 0x5A);
}

TEST(Preferences, FontSlotsAndPaddingInTheFileAreIgnored) {
  Bytes image = Write(Patterned());
  // The four bytes of a font slot in the fixed part carry nothing; the fonts come from the records
  // behind it. The reader skips the slots and the padding, and the last comparison shows that
  // writing again does not bring the changed bytes back.
  for (int slot : {524, 528, 540, 544, 556, 560, 568, 572, 576, 580})
    for (int i = 0; i < 4; ++i) image[slot + i] = 0xEE;
  for (int pad : {533, 537, 553, 609, 621}) image[pad] = 0x11;
  image[624 + 257] = 0x22;  // padding inside a font record
  // The name here has four characters, so byte 200 lies behind its end but still inside the 255
  // reserved for it.
  image[624 + 200] = 'x';   // behind the face name
  TMemoryStream m(image);
  TPreferances back;
  ASSERT_TRUE(ReadPreferances(m, back));
  EXPECT_EQ(back, Patterned());
  EXPECT_EQ(Write(back), Write(Patterned()));
}

TEST(Preferences, StoredSizeDecidesOverStoredHeight) {
  Image im;
  // The stored height of 0 must lose against the size: 12 gives -16. Of the style bits 0xF3 only
  // the low ones, bold and italic, may remain.
  FontRec(im, "Arial", 0, 0, 0, 0, 12, 0xF3);  // height 0, size 12, stray style bits
  TMemoryStream m(im.bytes());
  FontSpec f;
  ASSERT_TRUE(ReadFontRecord(m, f));
  EXPECT_EQ(f.Name, "Arial");
  EXPECT_EQ(f.Charset, 0);
  EXPECT_EQ(f.Height, -16);
  EXPECT_EQ(f.Size(), 12);
  EXPECT_EQ(f.Style, FontSpec::fsBold | FontSpec::fsItalic);
}

TEST(Preferences, LongFaceNameIsCutTo255) {
  FontSpec f;
  f.Name = std::string(300, 'N');
  TMemoryStream m;
  ASSERT_TRUE(WriteFontRecord(m, f));
  ASSERT_EQ(m.Size(), 280);
  EXPECT_EQ(m.Bytes()[0], 255);
  // Writing leaves the position at the end of the stream, so reading needs it back at the start.
  m.SetPosition(0);
  FontSpec back;
  ASSERT_TRUE(ReadFontRecord(m, back));
  EXPECT_EQ(back.Name, std::string(255, 'N'));
}

TEST(Preferences, ShortFontRecordLeavesTheFontAsItWas) {
  Image im;
  FontRec(im, "Arial", 0, 0, -20, 2, 15, 1);
  // The missing byte is mere padding, yet a record of 279 bytes still counts as incomplete and
  // nothing of it may reach the font.
  Bytes cut(im.bytes().begin(), im.bytes().end() - 1);
  TMemoryStream m(cut);
  FontSpec f;
  f.Name = "Keep";
  const FontSpec before = f;
  EXPECT_FALSE(ReadFontRecord(m, f));
  EXPECT_EQ(f, before);
}

// What a reader on a cut stream leaves in the record it was given.
TEST(Preferences, TruncatedStreamsKeepWhatWasRead) {
  const Bytes full = Write(Patterned());
  const TPreferances patterned = Patterned();
  // The sizes sit at the borders: 623 and 624 are around the end of the fixed part, 903 is one
  // byte short of the first font and 3423 one byte short of the last.
  for (size_t size : {0u, 100u, 623u, 624u, 903u, 3423u}) {
    SCOPED_TRACE(size);
    TMemoryStream m(Bytes(full.begin(), full.begin() + size));
    TPreferances p = Defaults();
    EXPECT_FALSE(ReadPreferances(m, p));
    auto fonts = PreferanceFonts(p);
    auto want = PreferanceFonts(patterned);
    // Counts complete font records: 903 gives 279 / 280 = 0 and 3423 gives 2799 / 280 = 9. The
    // test for 624 comes first because the unsigned subtraction would wrap for smaller sizes.
    const size_t fontsRead = size <= 624 ? 0 : (size - 624) / 280;
    for (size_t i = 0; i < fonts.size(); ++i)
      EXPECT_EQ(*fonts[i], i < fontsRead ? *want[i] : FontSpec()) << "font " << i;
    // The color takes bytes 548 to 551. When they are missing the field is 0, not the default it
    // held before, so the reader clears the record first. Fonts not reached become a plain
    // FontSpec in the same way.
    EXPECT_EQ(p.InputTipsColor, size >= 552 ? clBtnFace : 0);
    EXPECT_EQ(p.TrainingFlags, size > 616 ? 0xFF : 0);
    EXPECT_EQ(p.SoundFlags, size > 620 ? 5 : 0);
    if (size >= 624) {
      EXPECT_EQ(p.Reserved, patterned.Reserved);
    }
    if (size == 100) {
      EXPECT_EQ(p.Reserved[99], patterned.Reserved[99]);
      EXPECT_EQ(p.Reserved[100], 0);
    }
  }
}

TEST(PreferencesFile, SaveAndLoadRoundTrip) {
  testutil::TempDir dir;
  auto path = dir / "Zarnok.prf";
  ASSERT_TRUE(SavePreferancesFile(path, Patterned()));
  EXPECT_EQ(testutil::ReadFile(path).size(), 3424u);
  TPreferances p = Defaults();
  ASSERT_TRUE(LoadPreferancesFile(path, p));
  EXPECT_EQ(p, Patterned());

  // Bytes behind the 3424th are ignored.
  Bytes longer = testutil::ReadFile(path);
  // The added bytes are not zero, so they would be noticed if they were read into the record.
  longer.resize(4000, 0x77);
  testutil::WriteFile(path, longer);
  TPreferances q = Defaults();
  ASSERT_TRUE(LoadPreferancesFile(path, q));
  EXPECT_EQ(q, Patterned());
}

TEST(PreferencesFile, FailedLoadLeavesTheGlobalRecordUnchanged) {
  testutil::TempDir dir;
  auto path = dir / "cut.prf";
  const Bytes full = Write(Defaults());
  // Other tests compare the global record with the defaults, so its value is kept and put back at
  // the end.
  const TPreferances saved = Preferances;
  // The cut files hold the defaults while the record holds the pattern, so a single field taken
  // over from a failed load would show.
  Preferances = Patterned();
  for (size_t size : {0u, 100u, 623u, 624u, 903u, 3423u}) {
    SCOPED_TRACE(size);
    testutil::WriteFile(path, Bytes(full.begin(), full.begin() + size));
    EXPECT_FALSE(LoadPreferancesFile(path, Preferances));
    EXPECT_EQ(Preferances, Patterned());
  }
  EXPECT_FALSE(LoadPreferancesFile(dir / "missing.prf", Preferances));
  EXPECT_FALSE(LoadPreferancesFile(dir.path(), Preferances));  // a folder
  EXPECT_EQ(Preferances, Patterned());
  Preferances = saved;
}

TEST(PreferencesFile, EmptyNameFailsWithoutTouchingTheDisk) {
  TPreferances p = Patterned();
  EXPECT_FALSE(SavePreferancesFile("", p));
  EXPECT_FALSE(LoadPreferancesFile("", p));
  // The failed load must leave the record as it was, just as with a missing file.
  EXPECT_EQ(p, Patterned());
}

TEST(PreferencesFile, FailedWriteLeavesTheOldFileByteIdentical) {
  testutil::TempDir dir;
  auto path = dir / "Zarnok.prf";
  ASSERT_TRUE(SavePreferancesFile(path, Defaults()));
  // The limit below is 1000 bytes against the 3424 needed, so writing starts normally and breaks
  // off inside the font records.
  const Bytes before = testutil::ReadFile(path);

  // The file size limit makes the write fail half-way, as a full disk would.
  EXPECT_FALSE(testutil::UnderFileSizeLimit(1000, [&] { return SavePreferancesFile(path, Patterned()); }));
  EXPECT_EQ(testutil::ReadFile(path), before);
  // A single file also means that the failed save left no partly written one beside the old.
  EXPECT_EQ(testutil::FileCount(dir.path()), 1u);
}
