// The page layout of printed word tables: one block per subgroup, a title line
// over rows of three bordered cells (key word, translation, transcription),
// placed by the preferences' margins and minimum cell sizes. It draws through
// TPrintCanvas, so the arithmetic can be checked with exact fake metrics; a
// QPainter canvas does the real printing.
#pragma once

#include <cstdint>
#include <string_view>

class QPainter;
class TTrainDataList;
struct TPreferances;

enum class TPrintFontRole { Title, KeyWord, Translation, Transcription };

// What the device says of its page: the printable area in millimetres and in pixels.
struct TPrintDeviceMetrics {
  int32_t HorzSize = 0;  // mm
  int32_t VertSize = 0;
  int32_t HorzRes = 0;  // pixels
  int32_t VertRes = 0;
};

struct TPrintTextSize {
  int32_t Width = 0;
  int32_t Height = 0;
};

// Right and bottom are one past the cell, as the rectangle is drawn from
// (Left, Top) to (Right, Bottom).
struct TPrintRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// The drawing surface of a printed page. Texts are cp1251 bytes as the
// records hold them (a transcription is SAMPA).
class TPrintCanvas {
 public:
  virtual ~TPrintCanvas() = default;
  virtual TPrintDeviceMetrics Metrics() const = 0;
  // The preferences' print font of that role is used from now on.
  virtual void SelectFont(TPrintFontRole role) = 0;
  virtual TPrintTextSize TextSize(std::string_view text) = 0;
  // `text` with its top-left corner at (x, y), cut off outside `clip` when given.
  virtual void DrawText(int32_t x, int32_t y, std::string_view text, const TPrintRect* clip) = 0;
  // A black solid pen of that width for the rectangles and lines that follow.
  virtual void SetPen(int32_t width) = 0;
  // The outline only; the paper shows through.
  virtual void Rectangle(const TPrintRect& r) = 0;
  virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
};

// The canvas of a painter that is active on a printer (or any paint device).
// Fonts come from the global preferences at each SelectFont, sized in points
// so that they keep their size on a device of any resolution.
class TQPainterPrintCanvas : public TPrintCanvas {
 public:
  explicit TQPainterPrintCanvas(QPainter& painter) : painter_(painter) {}

  TPrintDeviceMetrics Metrics() const override;
  void SelectFont(TPrintFontRole role) override;
  TPrintTextSize TextSize(std::string_view text) override;
  void DrawText(int32_t x, int32_t y, std::string_view text, const TPrintRect* clip) override;
  void SetPen(int32_t width) override;
  void Rectangle(const TPrintRect& r) override;
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;

 private:
  QPainter& painter_;
  TPrintFontRole role_ = TPrintFontRole::Title;
  int32_t penWidth_ = 1;  // the black pen of rectangles and lines
};

// Sizes of one measured block, in device pixels.
struct TPrintBlockSize {
  int64_t BlockWidth = 0;
  int64_t BlockHeight = 0;
  int64_t CellWidth = 0;
  int64_t CellHeight = 0;
};

// Print flags (TPreferances::PrintFlags).
constexpr uint8_t kPrintTitle = 1;
constexpr uint8_t kPrintKeyWord = 2;
constexpr uint8_t kPrintTranslation = 4;
constexpr uint8_t kPrintTranscription = 8;

// Whole millimetres of a length in centimetres: cm · 10 rounded half to even,
// in double (so a stored 0.35 gives 3). Not finite: 0; saturates far beyond
// any paper.
int64_t CentimetresToMillimetres(float cm);

class TPrintTrainingData {
 public:
  // Borrows `list` (may be null) and copies the global print flags. With a
  // canvas the page metrics are taken from it at once.
  explicit TPrintTrainingData(const TTrainDataList* list, const TPrintCanvas* canvas = nullptr);

  // Device values and margins from the canvas and the global preferences.
  // Every call below runs it first, so the object follows the canvas it is given.
  void UpdatePageMetrics(const TPrintCanvas& canvas);
  // The page less the margins (may be 0 or negative with absurd margins).
  void GetPrintableArea(const TPrintCanvas& canvas, int64_t& width, int64_t& height);
  // All zero without a list or for an index outside it.
  TPrintBlockSize MeasureBlock(TPrintCanvas& canvas, int32_t block);
  // Draws the block with its top `top` pixels below the top margin; answers the
  // top of the next block (top + block height), or -1 without a list, for an
  // index outside it or a block without entries list.
  int64_t PrintBlock(TPrintCanvas& canvas, int32_t block, int64_t top);

  uint8_t PrintFlags() const { return printFlags_; }
  const TPrintDeviceMetrics& Device() const { return device_; }
  // Device pixels per millimetre (0 for an axis of 0 mm or less).
  int64_t PixelsPerMmX() const { return pxPerMmX_; }
  int64_t PixelsPerMmY() const { return pxPerMmY_; }
  int64_t TopMargin() const { return top_; }
  int64_t BottomMargin() const { return bottom_; }
  int64_t LeftMargin() const { return left_; }
  int64_t RightMargin() const { return right_; }

 private:
  const TTrainDataList* list_;
  uint8_t printFlags_;
  TPrintDeviceMetrics device_;
  int64_t pxPerMmX_ = 0;
  int64_t pxPerMmY_ = 0;
  int64_t top_ = 0;
  int64_t bottom_ = 0;
  int64_t left_ = 0;
  int64_t right_ = 0;
};
