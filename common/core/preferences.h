// The trainer's preferences: one global record of display, tip, print,
// training and sound settings, its defaults, and the preferences file
// ("Zarnok.prf") that stores it with its ten fonts.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "stream.h"
#include "tcolor.h"

// Windows' MulDiv: a * b / c rounded half away from zero; -1 when c is 0 or
// the result does not fit in 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Screen resolution the font height/size rule assumes.
constexpr int32_t kFontPixelsPerInch = 96;

// A font as the records store it: a plain value, turned into a QFont only
// where it meets a widget. Height is the stored truth; Size is derived from it
// the way the original platform did (Height = -MulDiv(Size, 96, 72)).
struct FontSpec {
  static constexpr uint8_t fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;
  static constexpr uint8_t fpDefault = 0, fpVariable = 1, fpFixed = 2;
  static constexpr uint8_t DEFAULT_CHARSET = 1;

  std::string Name = "DejaVu Sans";  // face name, cp1251, at most 255 bytes in files
  uint8_t Charset = DEFAULT_CHARSET;
  TColor Color = clWindowText;
  int32_t Height = -11;  // pixels; negative = character height (8 pt)
  uint8_t Pitch = fpDefault;
  uint8_t Style = 0;  // fsBold | fsItalic | fsUnderline | fsStrikeOut

  int32_t Size() const { return -MulDiv(Height, 72, kFontPixelsPerInch); }
  void SetSize(int32_t points) { Height = -MulDiv(points, kFontPixelsPerInch, 72); }

  bool operator==(const FontSpec&) const = default;
};

// Bits of TPreferances::TrainingFlags.
constexpr uint8_t CheckOnChangingBlock = 1;
constexpr uint8_t RandomSortInBlock = 2;
constexpr uint8_t CheckAfterAnswer = 4;
constexpr uint8_t CheckByUserReqwest = 8;
constexpr uint8_t NoPreviosButton = 16;
constexpr uint8_t KeepFiledLink = 32;

// The preferences record. In the file it is a 624-byte image; members are in
// file order, the comment gives each one's offset. Padding and the ten font
// slots are written as zeros; reserved bytes are carried unchanged.
struct TPreferances {
  std::array<uint8_t, 524> Reserved{};  // 0: not interpreted
  FontSpec InputFont;                   // 524 (slot)
  FontSpec OutputFont;                  // 528 (slot)
  uint8_t Reserved532 = 0;              // 532: not interpreted
  uint8_t InputTips = 0;                // 536: 1 Translation, 2 Transcription
  FontSpec InputTipsTranslationFont;    // 540 (slot)
  FontSpec InputTipsTranscriptionFont;  // 544 (slot)
  TColor InputTipsColor = 0;            // 548
  uint8_t OutputTips = 0;               // 552: 1 KeyWord, 2 Transcription
  FontSpec OutputTipsTranslationFont;   // 556 (slot)
  FontSpec OutputTipsTranscriptionFont; // 560 (slot)
  TColor OutputTipsColor = 0;           // 564
  FontSpec PrnTitleFont;                // 568 (slot)
  FontSpec PrnKeyWordFont;              // 572 (slot)
  FontSpec PrnTranslateFont;            // 576 (slot)
  FontSpec PrnTranscriptionFont;        // 580 (slot)
  float LeftField = 0;                  // 584: print margins and cell sizes, cm
  float RightField = 0;                 // 588
  float TopField = 0;                   // 592
  float BottomField = 0;                // 596
  float CellWidth = 0;                  // 600
  float CellHeight = 0;                 // 604
  uint8_t PrintFlags = 0;               // 608: 1 title, 2 KeyWord, 4 Translation, 8 Transcription
  int32_t TimeLimit = 0;                // 612: minutes, 0 = none
  uint8_t TrainingFlags = 0;            // 616: CheckOnChangingBlock ... KeepFiledLink
  uint8_t TrainingTips = 0;             // 617: 0 shrinking pick list, 1 full, 2 none
  uint8_t TrainLevel = 0;               // 618: 0 initial, 1 improving
  uint8_t Spare = 0;                    // 619: copied into new tasks
  uint8_t SoundFlags = 0;               // 620: 1 on tip, 2 on right button, 4 hint in training

  bool operator==(const TPreferances&) const = default;
};

constexpr int kPreferancesRecordSize = 624;
constexpr int kFontRecordSize = 280;
constexpr int kPreferancesFileSize = kPreferancesRecordSize + 10 * kFontRecordSize;  // 3424

// The global record: defaults from module initialisation on.
extern TPreferances Preferances;

// Every byte zero, ten platform default fonts, then the defaults.
void SetDefaultPreferances(TPreferances& p);
// Every byte zero and ten platform default fonts (a just-cleared record).
void ClearPreferances(TPreferances& p);
void CopyPreferances(const TPreferances& source, TPreferances& target);

// The ten font fields in file order.
std::array<FontSpec*, 10> PreferanceFonts(TPreferances& p);
std::array<const FontSpec*, 10> PreferanceFonts(const TPreferances& p);

// TFontRecord, the 280-byte file image of a font:
//   0   256  Name: length byte, up to 255 bytes cp1251, zero filler
//   256 1    Charset            257 3  padding (0)
//   260 4    Color (int32)      264 4  Height (int32 pixels, negative = character height)
//   268 1    Pitch              269 3  padding (0)
//   272 4    Size (int32 points)
//   276 1    Style bits         277 3  padding (0)
// The writer cuts the name to 255 bytes. The reader reads all 280 bytes before
// touching the font; the stored size decides (it is set after the height).
bool WriteFontRecord(TStream& s, const FontSpec& font);
bool ReadFontRecord(TStream& s, FontSpec& font);

// The preferences file body (3424 bytes, no signature; bytes after it ignored):
//   0    624   the record (see TPreferances), font slots and padding as zeros
//   624  2800  ten TFontRecord: InputFont, OutputFont, InputTipsTranslationFont,
//              InputTipsTranscriptionFont, OutputTipsTranslationFont,
//              OutputTipsTranscriptionFont, PrnTitleFont, PrnKeyWordFont,
//              PrnTranslateFont, PrnTranscriptionFont
bool WritePreferances(TStream& s, const TPreferances& p);
// On failure the record holds what was read so far: the bytes read, zeros
// after them, default fonts where no font record was read.
bool ReadPreferances(TStream& s, TPreferances& p);

// Atomic save; false on an empty name or any failure (the old file survives).
bool SavePreferancesFile(const std::filesystem::path& fileName, const TPreferances& p);
// Reads into a copy and assigns it only when the whole file was read, so a
// failed load leaves `p` as it was.
bool LoadPreferancesFile(const std::filesystem::path& fileName, TPreferances& p);
