// The page layout on a fake canvas of exact metrics: A4 at 23 pixels per
// millimetre, characters of fixed width per font, fixed text heights
// (title 30 x 41, key word 20 x 50, translation 22 x 52, transcription 18 x 48).
#include "printlayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cp1251.h"
#include "preferences.h"
#include "printfakes.h"
#include "trainrun.h"

namespace {

std::string U(const char* utf8) { return cp1251::FromUtf8(utf8); }

void AddWord(TTrainDataBlock* block, const std::string& key, const std::string& translation,
             const std::string& transcription) {
  TLessonData w;
  w.KeyWord = key;
  w.Translation = translation;
  w.Transcription = transcription;
  block->AddEntry(w);
}

class PrintLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Preferances;
    SetDefaultPreferances(Preferances);
  }
  void TearDown() override { Preferances = saved_; }

  // "Еда->Фрукты->Летние" (19 characters) with two short words.
  TTrainDataBlock* AddFruit() {
    TTrainDataBlock* b = list_.AddBlock(MakeBlockName(U("Еда"), U("Фрукты"), U("Летние")));
    AddWord(b, U("яблоко"), "apple", "'{pl");
    AddWord(b, U("груша"), "pear", "pe@");
    return b;
  }

  TTrainDataList list_{"", "", 1};
  TFakePrintCanvas canvas_;

 private:
  TPreferances saved_;
};

TEST_F(PrintLayoutTest, DefaultMarginsOnA4) {
  TPrintTrainingData layout(&list_, &canvas_);
  EXPECT_EQ(layout.PixelsPerMmX(), 23);  // 4960 div 210
  EXPECT_EQ(layout.PixelsPerMmY(), 23);  // 7016 div 297
  EXPECT_EQ(layout.LeftMargin(), 460);
  EXPECT_EQ(layout.RightMargin(), 115);
  EXPECT_EQ(layout.TopMargin(), 230);
  EXPECT_EQ(layout.BottomMargin(), 230);
  int64_t width = 0, height = 0;
  layout.GetPrintableArea(canvas_, width, height);
  EXPECT_EQ(width, 4960 - 460 - 115);
  EXPECT_EQ(height, 7016 - 230 - 230);
  EXPECT_EQ(layout.PrintFlags(), 15);

  // The metrics follow the canvas at every call.
  canvas_.Device = {100, 100, 1000, 2000};
  layout.GetPrintableArea(canvas_, width, height);
  EXPECT_EQ(layout.PixelsPerMmX(), 10);
  EXPECT_EQ(layout.PixelsPerMmY(), 20);
  EXPECT_EQ(width, 1000 - 200 - 50);
  EXPECT_EQ(height, 2000 - 200 - 200);
}

TEST(PrintLayoutRounding, CentimetresBecomeWholeMillimetresHalfToEven) {
  const struct {
    float cm;
    int64_t mm;
  } cases[] = {
      {0.25f, 2},  {0.75f, 8},  {0.35f, 3},  // 0.35f is a little below 0.35: 3, as in float*10 it would be 4
      {0.15f, 2},  {0.5f, 5},   {2.0f, 20},   {0.0f, 0},  {-0.25f, -2},
      {std::numeric_limits<float>::quiet_NaN(), 0},     {std::numeric_limits<float>::infinity(), 0},
      {-std::numeric_limits<float>::infinity(), 0},     {1e30f, 100000},  {-1e30f, -100000},
  };
  for (const auto& c : cases) EXPECT_EQ(CentimetresToMillimetres(c.cm), c.mm) << c.cm;
}

TEST_F(PrintLayoutTest, MarginsRoundToWholeMillimetres) {
  Preferances.LeftField = 0.25f;
  Preferances.RightField = 0.75f;
  Preferances.TopField = 0.35f;
  Preferances.BottomField = 0.45f;  // stored a little below 0.45: 4
  TPrintTrainingData layout(&list_, &canvas_);
  EXPECT_EQ(layout.LeftMargin(), 2 * 23);
  EXPECT_EQ(layout.RightMargin(), 8 * 23);
  EXPECT_EQ(layout.TopMargin(), 3 * 23);
  EXPECT_EQ(layout.BottomMargin(), 4 * 23);
}

TEST_F(PrintLayoutTest, DeviceWithoutMillimetresOrDamagedMarginsDoesNotFault) {
  AddFruit();
  canvas_.Device = {0, -3, 4960, 7016};
  TPrintTrainingData layout(&list_, &canvas_);
  EXPECT_EQ(layout.PixelsPerMmX(), 0);
  EXPECT_EQ(layout.PixelsPerMmY(), 0);
  EXPECT_EQ(layout.LeftMargin(), 0);
  EXPECT_EQ(layout.TopMargin(), 0);
  const TPrintBlockSize size = layout.MeasureBlock(canvas_, 0);
  EXPECT_EQ(size.CellWidth, 6 * 20);  // no minimum: the widest text, "яблоко"
  EXPECT_EQ(size.CellHeight, 52);
  EXPECT_EQ(layout.PrintBlock(canvas_, 0, 0), size.BlockHeight);
  // No inset on an axis of 0 mm: the key word starts at the cell's left border.
  EXPECT_EQ(canvas_.Only("text")[1].rfind("text 0 ", 0), 0u) << canvas_.Only("text")[1];

  // A damaged preferences file: margins not finite, absurdly large or negative.
  canvas_.Device = {210, 297, 4960, 7016};
  Preferances.LeftField = std::numeric_limits<float>::quiet_NaN();
  Preferances.RightField = std::numeric_limits<float>::infinity();
  Preferances.TopField = 1e30f;
  Preferances.BottomField = -1e30f;
  Preferances.CellWidth = std::numeric_limits<float>::quiet_NaN();
  Preferances.CellHeight = 3e38f;
  TPrintTrainingData damaged(&list_, &canvas_);
  EXPECT_EQ(damaged.LeftMargin(), 0);
  EXPECT_EQ(damaged.RightMargin(), 0);
  EXPECT_EQ(damaged.TopMargin(), 100000 * 23);
  EXPECT_EQ(damaged.BottomMargin(), -100000 * 23);
  int64_t width = 0, height = 0;
  damaged.GetPrintableArea(canvas_, width, height);
  EXPECT_EQ(width, 4960);
  EXPECT_EQ(height, 7016);
  const TPrintBlockSize big = damaged.MeasureBlock(canvas_, 0);
  EXPECT_EQ(big.CellWidth, 120);
  EXPECT_EQ(big.CellHeight, 100000 * 23);
  EXPECT_GT(damaged.PrintBlock(canvas_, 0, 0), 0);
}

TEST_F(PrintLayoutTest, MeasureBlockTakesTheMinimumCellOrTheWidestText) {
  AddFruit();
  TPrintTrainingData layout(&list_, &canvas_);
  TPrintBlockSize size = layout.MeasureBlock(canvas_, 0);
  EXPECT_EQ(size.CellWidth, 1150);  // 5.0 cm
  EXPECT_EQ(size.CellHeight, 115);  // 0.5 cm
  // Title 41 high: Round(61.5) = 62 and Round(20.5) = 20; two rows; the tallest text (52) once more.
  EXPECT_EQ(size.BlockHeight, 62 + 20 + 2 * 115 + 52);
  EXPECT_EQ(size.BlockWidth, 3 * 1150);

  // A word wider than the minimum makes the cells exactly as wide as it.
  AddWord(list_.BlockAt(0)->Block.get(), "", std::string(100, 'w'), "");  // 100 x 22
  size = layout.MeasureBlock(canvas_, 0);
  EXPECT_EQ(size.CellWidth, 2200);
  EXPECT_EQ(size.BlockWidth, 6600);
  EXPECT_EQ(size.BlockHeight, 62 + 20 + 3 * 115 + 52);
  // A title wider than the three columns widens the block.
  canvas_.Fonts[TPrintFontRole::Title] = {400, 41};
  EXPECT_EQ(layout.MeasureBlock(canvas_, 0).BlockWidth, 19 * 400);

  // Texts taller than the minimum row.
  canvas_.Fonts[TPrintFontRole::Transcription] = {18, 130};
  size = layout.MeasureBlock(canvas_, 0);
  EXPECT_EQ(size.CellHeight, 130);
  EXPECT_EQ(size.BlockHeight, 62 + 20 + 3 * 130 + 130);

  // Nothing for no list or an index outside it.
  for (int32_t bad : {-1, 1}) {
    size = layout.MeasureBlock(canvas_, bad);
    EXPECT_EQ(size.BlockHeight + size.BlockWidth + size.CellHeight + size.CellWidth, 0);
    EXPECT_EQ(layout.PrintBlock(canvas_, bad, 0), -1);
  }
  TPrintTrainingData none(nullptr, &canvas_);
  EXPECT_EQ(none.MeasureBlock(canvas_, 0).BlockHeight, 0);
  EXPECT_EQ(none.PrintBlock(canvas_, 0, 0), -1);
  EXPECT_TRUE(canvas_.Log.empty());
}

TEST_F(PrintLayoutTest, PrintBlockDrawsBorderedRowsThatOverlapByOnePixel) {
  AddFruit();
  TPrintTrainingData layout(&list_, &canvas_);
  const int64_t h = 62 + 20 + 2 * 115 + 52;
  EXPECT_EQ(layout.PrintBlock(canvas_, 0, 0), h);
  // Title at (3 * 1150 - 570) div 2 + 460, 230 + 20; rows from 230 + 20 + 62;
  // texts 46 pixels in and centred: (115 - 50) div 2 = 32, (115 - 52) div 2 = 31, (115 - 48) div 2 = 33.
  const std::vector<std::string> expected = {
      "pen 2",
      "text 1900 250 Еда->Фрукты->Летние",
      "rect 460 312 1610 427",
      "text 506 344 яблоко clip 460 312 1610 427",
      "rect 1610 312 2760 427",
      "text 1656 343 apple clip 1610 312 2760 427",
      "rect 2760 312 3910 427",
      "text 2806 345 '{pl clip 2760 312 3910 427",
      "rect 460 426 1610 541",
      "text 506 458 груша clip 460 426 1610 541",
      "rect 1610 426 2760 541",
      "text 1656 457 pear clip 1610 426 2760 541",
      "rect 2760 426 3910 541",
      "text 2806 459 pe@ clip 2760 426 3910 541",
      "line 460 594 3910 594",  // 230 + h
  };
  EXPECT_EQ(canvas_.Log, expected);

  // The next block starts h pixels further down, though the rows overlapped.
  canvas_.Log.clear();
  EXPECT_EQ(layout.PrintBlock(canvas_, 0, h), 2 * h);
  EXPECT_EQ(canvas_.Log[1], "text 1900 " + std::to_string(230 + h + 20) + " Еда->Фрукты->Летние");
  EXPECT_EQ(canvas_.Log.back(), "line 460 " + std::to_string(230 + 2 * h) + " 3910 " + std::to_string(230 + 2 * h));
}

TEST_F(PrintLayoutTest, FlagsChooseTheTextsNotTheCells) {
  AddFruit();
  Preferances.PrintFlags = kPrintTitle;
  TPrintTrainingData layout(&list_, &canvas_);
  layout.PrintBlock(canvas_, 0, 0);
  EXPECT_EQ(canvas_.Only("text"), std::vector<std::string>{"text 1900 250 Еда->Фрукты->Летние"});
  EXPECT_EQ(canvas_.Only("rect").size(), 6u);
  EXPECT_EQ(canvas_.Only("rect")[5], "rect 2760 426 3910 541");

  // Translations only: no title, one text per row in the middle column.
  Preferances.PrintFlags = kPrintTranslation;
  TPrintTrainingData translations(&list_, &canvas_);
  canvas_.Log.clear();
  translations.PrintBlock(canvas_, 0, 0);
  const std::vector<std::string> texts = {"text 1656 343 apple clip 1610 312 2760 427",
                                          "text 1656 457 pear clip 1610 426 2760 541"};
  EXPECT_EQ(canvas_.Only("text"), texts);
  // The flags were copied when the object was made.
  Preferances.PrintFlags = 15;
  canvas_.Log.clear();
  translations.PrintBlock(canvas_, 0, 0);
  EXPECT_EQ(canvas_.Only("text").size(), 2u);
}

TEST_F(PrintLayoutTest, TitleIsCentredOverTheColumnsAndMayStartLeftOfTheMargin) {
  list_.AddBlock("A->B->C");  // no words: a title and the closing line
  canvas_.Fonts[TPrintFontRole::Title] = {495, 41};  // 7 x 495 = 3465, 15 wider than 3 x 1150
  TPrintTrainingData layout(&list_, &canvas_);
  EXPECT_EQ(layout.PrintBlock(canvas_, 0, 0), 62 + 20);
  // (3450 - 3465) div 2 = -7 (toward zero), + 460.
  const std::vector<std::string> expected = {"pen 2", "text 453 250 A->B->C", "line 460 312 3910 312"};
  EXPECT_EQ(canvas_.Log, expected);
}

}  // namespace
