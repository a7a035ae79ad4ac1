/*
 * Lays out and draws printed word tables one block at a time, in device pixels held as saturating
 * 64-bit integers. UpdatePageMetrics turns the canvas's page size and the global preferences into
 * pixels per millimetre and margins; MeasureBlock sizes a block from them, and PrintBlock measures
 * again before it draws title, cells and closing line. PrintBlock's answer can be passed back as
 * the next `top`, which stacks blocks down the page. The QPainter canvas remembers the role given
 * to SelectFont, so a font must be selected before text is measured or drawn.
 */
#include "printlayout.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <limits>

#include "fontspec_qt.h"
#include "preferences.h"
#include "qtext.h"
#include "sampa.h"
#include "trainrun.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
// No paper is a hundred metres long; a damaged preferences file may say so.
constexpr double kMaxMillimetres = 100000.0;

// Sticks at the limit instead of wrapping. A sum overflows only when both operands have the same
// sign, so the sign of b alone tells which limit was passed.
int64_t SatAdd(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMax : kMin;
  return r;
}

int64_t SatSub(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? kMax : kMin;
  return r;
}

int64_t SatMul(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? kMin : kMax;
  return r;
}

// Round half to even, as the original's Round.
int64_t RoundEven(double v) {
  if (!std::isfinite(v)) return 0;
  const double r = std::nearbyint(v);  // the default rounding mode: to nearest, ties to even
  // Casting a double beyond the int64_t range is undefined, so anything from 9.2e18, just under
  // 2^63, goes straight to the limit.
  if (r >= 9.2e18) return kMax;
  if (r <= -9.2e18) return kMin;
  return static_cast<int64_t>(r);
}

int32_t ToCoord(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Whole pixels only, the fraction is dropped: 4960 pixels over 210 mm give 23. An axis without a
// size gives 0, which also makes its margins 0.
int64_t PerMm(int32_t pixels, int32_t millimetres) { return millimetres > 0 ? pixels / millimetres : 0; }

// A text's width and height on the canvas in the font of `role`.
TPrintTextSize Measure(TPrintCanvas& canvas, TPrintFontRole role, std::string_view text) {
  // The role stays selected afterwards; PrintBlock counts on that when it draws a text right after
  // measuring it.
  canvas.SelectFont(role);
  return canvas.TextSize(text);
}

const FontSpec& RoleFont(TPrintFontRole role) {
  switch (role) {
    case TPrintFontRole::KeyWord:
      return Preferances.PrnKeyWordFont;
    case TPrintFontRole::Translation:
      return Preferances.PrnTranslateFont;
    case TPrintFontRole::Transcription:
      return Preferances.PrnTranscriptionFont;
    case TPrintFontRole::Title:
    default:
      return Preferances.PrnTitleFont;
  }
}

}  // namespace

int64_t CentimetresToMillimetres(float cm) {
  const double mm = static_cast<double>(cm) * 10.0;
  if (!std::isfinite(mm)) return 0;
  return RoundEven(std::clamp(mm, -kMaxMillimetres, kMaxMillimetres));
}

// ---- TQPainterPrintCanvas

TPrintDeviceMetrics TQPainterPrintCanvas::Metrics() const {
  TPrintDeviceMetrics m;
  if (const QPaintDevice* device = painter_.device()) {
    m.HorzSize = device->widthMM();
    m.VertSize = device->heightMM();
    m.HorzRes = device->width();
    m.VertRes = device->height();
  }
  return m;
}

void TQPainterPrintCanvas::SelectFont(TPrintFontRole role) {
  // TextSize and DrawText both convert their text by this role, so a transcription is measured in
  // the same form in which it is drawn.
  role_ = role;
  const FontSpec& spec = RoleFont(role);
  QFont font = ToQFont(spec);
  // The stored height is screen pixels; what it means is a size in points,
  // which the device turns into its own pixels.
  const int32_t points = spec.Size();
  font.setPointSizeF(std::clamp(points > 0 ? points : 10, 1, 400));
  if (role == TPrintFontRole::Transcription) font = TranscriptionFont(font);
  painter_.setFont(font);
  painter_.setPen(QPen(FontColor(spec)));
}

namespace {

QString RoleText(TPrintFontRole role, std::string_view text) {
  return role == TPrintFontRole::Transcription ? TranscriptionText(text) : ToQString(text);
}

}  // namespace

// The result is in the pixels of the painter's device. The height is that of the font, not of the
// text: an empty string has no width but full height.
TPrintTextSize TQPainterPrintCanvas::TextSize(std::string_view text) {
  const QFontMetrics metrics(painter_.font(), painter_.device());
  return {metrics.horizontalAdvance(RoleText(role_, text)), metrics.height()};
}

void TQPainterPrintCanvas::DrawText(int32_t x, int32_t y, std::string_view text, const TPrintRect* clip) {
  const QFontMetrics metrics(painter_.font(), painter_.device());
  painter_.save();
  // A QRect made from two points includes both corners, hence the 1 taken off: a clip from 100 to
  // 150 covers pixels 100 to 149.
  if (clip != nullptr)
    painter_.setClipRect(QRect(QPoint(clip->Left, clip->Top), QPoint(clip->Right - 1, clip->Bottom - 1)));
  painter_.drawText(QPoint(x, y + metrics.ascent()), RoleText(role_, text));
  painter_.restore();
}

void TQPainterPrintCanvas::SetPen(int32_t width) { penWidth_ = std::max(width, 0); }

namespace {

QPen BlackPen(int32_t width) { return QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin); }

}  // namespace

void TQPainterPrintCanvas::Rectangle(const TPrintRect& r) {
  painter_.save();
  painter_.setPen(BlackPen(penWidth_));
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)));
  painter_.restore();
}

void TQPainterPrintCanvas::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  painter_.save();
  painter_.setPen(BlackPen(penWidth_));
  painter_.drawLine(x1, y1, x2, y2);
  painter_.restore();
}

// ---- TPrintTrainingData

TPrintTrainingData::TPrintTrainingData(const TTrainDataList* list, const TPrintCanvas* canvas)
    : list_(list), printFlags_(Preferances.PrintFlags) {
  // Without a canvas, metrics and margins stay 0 until a later call brings one. The print flags
  // are fixed here, while margins and cell sizes are read afresh.
  if (canvas != nullptr) UpdatePageMetrics(*canvas);
}

void TPrintTrainingData::UpdatePageMetrics(const TPrintCanvas& canvas) {
  device_ = canvas.Metrics();
  pxPerMmX_ = PerMm(device_.HorzRes, device_.HorzSize);
  pxPerMmY_ = PerMm(device_.VertRes, device_.VertSize);
  top_ = SatMul(CentimetresToMillimetres(Preferances.TopField), pxPerMmY_);
  bottom_ = SatMul(CentimetresToMillimetres(Preferances.BottomField), pxPerMmY_);
  left_ = SatMul(CentimetresToMillimetres(Preferances.LeftField), pxPerMmX_);
  right_ = SatMul(CentimetresToMillimetres(Preferances.RightField), pxPerMmX_);
}

void TPrintTrainingData::GetPrintableArea(const TPrintCanvas& canvas, int64_t& width, int64_t& height) {
  UpdatePageMetrics(canvas);
  width = SatSub(SatSub(device_.HorzRes, left_), right_);
  height = SatSub(SatSub(device_.VertRes, top_), bottom_);
}

TPrintBlockSize TPrintTrainingData::MeasureBlock(TPrintCanvas& canvas, int32_t block) {
  TPrintBlockSize size;
  UpdatePageMetrics(canvas);
  const TTrainBlock* b = list_ != nullptr ? list_->BlockAt(block) : nullptr;
  if (b == nullptr) return size;

  const TPrintTextSize title = Measure(canvas, TPrintFontRole::Title, b->Name.view());
  // Half a title height above the title and one and a half from its top to the first row, rounded
  // separately because PrintBlock steps in the same two parts: a height of 21 gives 32 + 10 = 42.
  size.BlockHeight = RoundEven(title.Height * 1.5) + RoundEven(title.Height * 0.5);
  size.BlockWidth = std::max<int64_t>(0, title.Width);
  if (!b->Block) return size;

  int64_t maxW = 0;
  int64_t maxH = 0;
  const TTrainDataBlock& words = *b->Block;
  // Texts count even in columns the print flags leave blank, so the table keeps its size whatever
  // is printed. One cell size serves all three columns.
  for (int32_t i = 0; i < words.Count(); ++i) {
    const TLessonData& w = words.Entry(i)->Word;
    for (const auto& [role, text] : {std::pair{TPrintFontRole::KeyWord, w.KeyWord.view()},
                                     std::pair{TPrintFontRole::Translation, w.Translation.view()},
                                     std::pair{TPrintFontRole::Transcription, w.Transcription.view()}}) {
      const TPrintTextSize t = Measure(canvas, role, text);
      maxW = std::max<int64_t>(maxW, t.Width);
      maxH = std::max<int64_t>(maxH, t.Height);
    }
  }
  const int64_t minW = SatMul(CentimetresToMillimetres(Preferances.CellWidth), pxPerMmX_);
  const int64_t minH = SatMul(CentimetresToMillimetres(Preferances.CellHeight), pxPerMmY_);
  size.CellWidth = std::max(maxW, minW);
  size.CellHeight = std::max(maxH, minH);
  // The tallest text is added once more as space below the rows: a title part of 40, five rows of
  // 30 and a maxH of 18 give 208.
  size.BlockHeight = SatAdd(SatAdd(size.BlockHeight, SatMul(words.Count(), size.CellHeight)), maxH);
  size.BlockWidth = std::max(size.BlockWidth, SatMul(3, size.CellWidth));
  return size;
}

int64_t TPrintTrainingData::PrintBlock(TPrintCanvas& canvas, int32_t block, int64_t top) {
  const TTrainBlock* b = list_ != nullptr ? list_->BlockAt(block) : nullptr;
  if (b == nullptr || !b->Block) return -1;
  // Also refreshes the margins and the pixel density, so it must run before they are read below.
  const TPrintBlockSize size = MeasureBlock(canvas, block);
  const int64_t cw = size.CellWidth;
  const int64_t ch = size.CellHeight;
  const int64_t inset = SatMul(2, pxPerMmX_);

  int64_t y = SatAdd(top_, top);
  canvas.SetPen(2);

  const TPrintTextSize title = Measure(canvas, TPrintFontRole::Title, b->Name.view());
  y = SatAdd(y, RoundEven(title.Height * 0.5));
  // Centred over the three cells: 300 pixels of cells, a title of 100 and a left margin of 40 give
  // 140. A title wider than the cells starts left of the margin.
  const int64_t titleX = SatAdd(SatSub(SatMul(3, cw), title.Width) / 2, left_);
  if ((printFlags_ & kPrintTitle) != 0) canvas.DrawText(ToCoord(titleX), ToCoord(y), b->Name.view(), nullptr);
  y = SatAdd(y, RoundEven(title.Height * 1.5));

  const TTrainDataBlock& words = *b->Block;
  for (int32_t i = 0; i < words.Count(); ++i) {
    const TLessonData& w = words.Entry(i)->Word;
    const struct {
      TPrintFontRole role;
      std::string_view text;
      uint8_t flag;
    } cells[3] = {{TPrintFontRole::KeyWord, w.KeyWord.view(), kPrintKeyWord},
                  {TPrintFontRole::Translation, w.Translation.view(), kPrintTranslation},
                  {TPrintFontRole::Transcription, w.Transcription.view(), kPrintTranscription}};
    int64_t x = left_;
    for (const auto& cell : cells) {
      const TPrintRect r{ToCoord(x), ToCoord(y), ToCoord(SatAdd(x, cw)), ToCoord(SatAdd(y, ch))};
      canvas.Rectangle(r);
      // Must come before DrawText, as it selects this column's font. A cleared flag leaves the
      // bordered cell empty.
      const TPrintTextSize t = Measure(canvas, cell.role, cell.text);
      if ((printFlags_ & cell.flag) != 0)
        canvas.DrawText(ToCoord(SatAdd(x, inset)), ToCoord(SatAdd(y, SatSub(ch, t.Height) / 2)), cell.text, &r);
      x = SatAdd(x, cw);
    }
    y = SatAdd(y, ch - 1);  // each row's top border lies on the previous row's bottom one
  }

  // BlockHeight counts full rows while the rows above advance by ch - 1, so the line falls below
  // the table: with the block of 208, the last cell ends at 186.
  const int64_t bottom = SatAdd(SatAdd(top_, top), size.BlockHeight);
  canvas.Line(ToCoord(left_), ToCoord(bottom), ToCoord(SatAdd(left_, SatMul(3, cw))), ToCoord(bottom));
  return SatAdd(top, size.BlockHeight);
}
