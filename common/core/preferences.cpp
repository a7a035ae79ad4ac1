/*
 * Supplies the settings record with its defaults and moves it to and from a fixed-size binary
 * file. A record image goes first and the fonts follow in the order given by PreferanceFonts,
 * which both directions walk. RecordToImage and ImageToRecord share their byte offsets and must be
 * changed together. Saving goes through an atomic replacement, while loading fills a local copy
 * that reaches the caller only when complete.
 */
#include "preferences.h"

#include <bit>
#include <cstring>
#include <limits>

#include "atomicsave.h"
#include "cp1251.h"

// Filled during dynamic initialisation, so static initialisers in other source files cannot count
// on finding the defaults here.
TPreferances Preferances = [] {
  TPreferances p;
  SetDefaultPreferances(p);
  return p;
}();

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  int64_t n = static_cast<int64_t>(a) * b;
  int64_t d = c;
  if (d < 0) { n = -n; d = -d; }
  // Half the divisor is added to the magnitude because integer division cuts toward zero. For 8
  // points, 8 * 96 / 72 gives (768 + 36) / 72 = 11, hence Height -11; back again, (792 + 48) / 96
  // gives 8.
  int64_t q = n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
  // The lower bound excludes the smallest int32_t as well. An answer of -1 can also be a genuine
  // quotient.
  if (q > std::numeric_limits<int32_t>::max() || q < -std::numeric_limits<int32_t>::max()) return -1;
  return static_cast<int32_t>(q);
}

void ClearPreferances(TPreferances& p) { p = TPreferances(); }

void SetDefaultPreferances(TPreferances& p) {
  // Starting from a cleared record gives the fields not named below, such as InputFont, their
  // initial values whatever p held before.
  p = TPreferances();
  auto named = [](const char* name, int32_t size) {
    FontSpec f;
    f.Name = name;
    // Sets Height, not a separate size: 30 points become -40 and 12 points become -16.
    f.SetSize(size);
    f.Style = FontSpec::fsBold;
    return f;
  };
  p.InputTips = 3;
  p.InputTipsTranscriptionFont = named("Sampa", 30);
  p.InputTipsColor = 0x00CAFFCA;
  p.OutputTips = 3;
  p.OutputTipsTranscriptionFont = named("Sampa", 30);
  p.OutputTipsColor = 0x00CAFFCA;
  p.PrnTitleFont = named("Times New Roman", 12);
  p.PrnKeyWordFont = named("Times New Roman", 12);
  p.PrnTranslateFont = named("Times New Roman", 12);
  p.PrnTranscriptionFont = named("Sampa", 12);
  p.LeftField = 2.0f;
  p.RightField = 0.5f;
  p.TopField = 1.0f;
  p.BottomField = 1.0f;
  p.CellWidth = 5.0f;
  p.CellHeight = 0.5f;
  p.PrintFlags = 15;
  p.TimeLimit = 0;
  // The bits add up to 1 + 4 + 8 + 32 = 45.
  p.TrainingFlags = CheckOnChangingBlock | CheckAfterAnswer | CheckByUserReqwest | KeepFiledLink;
  p.TrainingTips = 0;
  p.TrainLevel = 0;
  p.SoundFlags = 7;
}

void CopyPreferances(const TPreferances& source, TPreferances& target) { target = source; }

std::array<FontSpec*, 10> PreferanceFonts(TPreferances& p) {
  // This order is the file format: moving an entry would make existing files load their fonts into
  // the wrong fields.
  return {&p.InputFont,          &p.OutputFont,         &p.InputTipsTranslationFont, &p.InputTipsTranscriptionFont,
          &p.OutputTipsTranslationFont, &p.OutputTipsTranscriptionFont, &p.PrnTitleFont, &p.PrnKeyWordFont,
          &p.PrnTranslateFont,   &p.PrnTranscriptionFont};
}

std::array<const FontSpec*, 10> PreferanceFonts(const TPreferances& p) {
  // The cast only reuses the list above; nothing is written through it and the pointers leave as
  // const again.
  auto fonts = PreferanceFonts(const_cast<TPreferances&>(p));
  std::array<const FontSpec*, 10> out;
  for (size_t i = 0; i < fonts.size(); ++i) out[i] = fonts[i];
  return out;
}

// ---- font records ----

bool WriteFontRecord(TStream& s, const FontSpec& font) {
  uint8_t b[kFontRecordSize] = {};
  // 255 bytes is the most the length byte can express, and with that byte in front the name ends
  // just before Charset at 256.
  std::string name = CutTo(font.Name, 255);
  b[0] = static_cast<uint8_t>(name.size());
  std::memcpy(b + 1, name.data(), name.size());
  b[256] = font.Charset;
  PutInt32LE(b + 260, font.Color);
  PutInt32LE(b + 264, font.Height);
  b[268] = font.Pitch;
  PutInt32LE(b + 272, font.Size());
  b[276] = font.Style;
  try {
    s.WriteBuffer(b, sizeof b);
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

bool ReadFontRecord(TStream& s, FontSpec& font) {
  uint8_t b[kFontRecordSize];
  try {
    s.ReadBuffer(b, sizeof b);
  } catch (const EStreamError&) {
    return false;
  }
  font.Name.assign(reinterpret_cast<const char*>(b + 1), b[0]);  // b[0] <= 255 fits the 256-byte field
  font.Charset = b[256];
  font.Color = GetInt32LE(b + 260);
  font.Height = GetInt32LE(b + 264);
  font.Pitch = b[268];
  // Overrides the Height read above: a record with Height -20 and Size 12 ends up with -16.
  font.SetSize(GetInt32LE(b + 272));
  font.Style = b[276] & 0x0F;  // a set of the four style bits
  return true;
}

// ---- the record image ----

namespace {

// Stores the bit pattern, so a value returns exactly as saved; 2.0f goes out as 0x40000000.
void PutFloat(uint8_t* p, float v) { PutInt32LE(p, std::bit_cast<int32_t>(v)); }
float GetFloat(const uint8_t* p) { return std::bit_cast<float>(GetInt32LE(p)); }

void RecordToImage(const TPreferances& p, uint8_t* b) {
  // Clears the font slots and padding, which no line below writes; callers may pass an
  // uninitialised buffer of the full record size.
  std::memset(b, 0, kPreferancesRecordSize);
  std::memcpy(b, p.Reserved.data(), p.Reserved.size());
  b[532] = p.Reserved532;
  b[536] = p.InputTips;
  PutInt32LE(b + 548, p.InputTipsColor);
  b[552] = p.OutputTips;
  PutInt32LE(b + 564, p.OutputTipsColor);
  PutFloat(b + 584, p.LeftField);
  PutFloat(b + 588, p.RightField);
  PutFloat(b + 592, p.TopField);
  PutFloat(b + 596, p.BottomField);
  PutFloat(b + 600, p.CellWidth);
  PutFloat(b + 604, p.CellHeight);
  b[608] = p.PrintFlags;
  PutInt32LE(b + 612, p.TimeLimit);
  b[616] = p.TrainingFlags;
  b[617] = p.TrainingTips;
  b[618] = p.TrainLevel;
  b[619] = p.Spare;
  b[620] = p.SoundFlags;
}

// Font slots and padding of the image are ignored.
void ImageToRecord(const uint8_t* b, TPreferances& p) {
  std::memcpy(p.Reserved.data(), b, p.Reserved.size());
  p.Reserved532 = b[532];
  p.InputTips = b[536];
  p.InputTipsColor = GetInt32LE(b + 548);
  p.OutputTips = b[552];
  p.OutputTipsColor = GetInt32LE(b + 564);
  p.LeftField = GetFloat(b + 584);
  p.RightField = GetFloat(b + 588);
  p.TopField = GetFloat(b + 592);
  p.BottomField = GetFloat(b + 596);
  p.CellWidth = GetFloat(b + 600);
  p.CellHeight = GetFloat(b + 604);
  p.PrintFlags = b[608];
  p.TimeLimit = GetInt32LE(b + 612);
  p.TrainingFlags = b[616];
  p.TrainingTips = b[617];
  p.TrainLevel = b[618];
  p.Spare = b[619];
  p.SoundFlags = b[620];
}

}  // namespace

bool WritePreferances(TStream& s, const TPreferances& p) {
  uint8_t b[kPreferancesRecordSize];
  RecordToImage(p, b);
  try {
    s.WriteBuffer(b, sizeof b);
  } catch (const EStreamError&) {
    return false;
  }
  for (const FontSpec* f : PreferanceFonts(p))
    if (!WriteFontRecord(s, *f)) return false;
  return true;
}

bool ReadPreferances(TStream& s, TPreferances& p) {
  ClearPreferances(p);
  // What a short read delivers is kept, zeros after it.
  uint8_t b[kPreferancesRecordSize] = {};
  int64_t got = 0;
  // Read may deliver fewer bytes than asked without being at the end, so it is repeated until the
  // record is full or nothing more comes.
  while (got < kPreferancesRecordSize) {
    int64_t n = s.Read(b + got, kPreferancesRecordSize - got);
    if (n <= 0) break;
    got += n;
  }
  // Done before the length test so that a short file still yields its leading fields: 600 bytes
  // fill everything up to BottomField, and CellWidth and later fields become 0.
  ImageToRecord(b, p);
  if (got < kPreferancesRecordSize) return false;
  // A failure here leaves the fonts already read in place and the remaining ones at their
  // defaults.
  for (FontSpec* f : PreferanceFonts(p))
    if (!ReadFontRecord(s, *f)) return false;
  return true;
}

bool SavePreferancesFile(const std::filesystem::path& fileName, const TPreferances& p) {
  if (fileName.empty()) return false;
  return SaveFileAtomically(fileName, [&p](TStream& s) { return WritePreferances(s, p); });
}

bool LoadPreferancesFile(const std::filesystem::path& fileName, TPreferances& p) {
  if (fileName.empty()) return false;
  try {
    TFileStream f(fileName, TFileStream::fmOpenRead);
    TPreferances loaded;
    if (!ReadPreferances(f, loaded)) return false;
    // Reached only after the record and all ten fonts were read, so earlier failures leave p
    // untouched.
    p = std::move(loaded);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
