// The number helpers of the drop-down boxes.
#include "dropdown.h"

#include <gtest/gtest.h>

namespace {

// A single comma may stand for the decimal point, so " 2,5 " gives 2.5 while "2,5,1" fails. Blank
// text succeeds as 0. "1e40" would fit a double but lies above the largest float, about 3.4e38, so
// it is refused like "1e999".
TEST(ParseFloatStr, Table) {
  struct {
    const char* text;
    bool ok;
    float value;
  } cases[] = {
      {"", true, 0},         {"   ", true, 0},      {"12", true, 12},       {" 2,5 ", true, 2.5f},
      {"2.5", true, 2.5f},   {"-3", true, -3},      {"+4.25", true, 4.25f}, {"0.", true, 0},
      {".5", true, 0.5f},    {"1e3", true, 1000},   {"1E-2", true, 0.01f},  {"2.5e+1", true, 25},
      {"2,5,1", false, 0},   {"abc", false, 0},     {".", false, 0},        {"-", false, 0},
      {"1e", false, 0},      {"e5", false, 0},      {"1.2.3", false, 0},    {"12a", false, 0},
      {"inf", false, 0},     {"nan", false, 0},     {"0x10", false, 0},     {"1e999", false, 0},
      {"1e40", false, 0},    {"\t7\t", true, 7},    {"1 000", false, 0},    {"--1", false, 0},
  };
  for (const auto& c : cases) {
    // Starts at 99, which no row expects, so a parse that leaves v untouched fails the comparison.
    // Refused texts must come back as 0.
    float v = 99;
    EXPECT_EQ(ParseFloatStr(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_FLOAT_EQ(v, c.value) << '"' << c.text << '"';
  }
}

TEST(IsFloatInRange, Table) {
  // Blank text fails here even with open limits, although ParseFloatStr takes it as 0.
  EXPECT_FALSE(IsFloatInRange("", 0, 0));
  EXPECT_FALSE(IsFloatInRange("x", 0, 0));
  EXPECT_TRUE(IsFloatInRange("7", 0, 0));  // Min = Max accepts any number
  EXPECT_TRUE(IsFloatInRange("-1e30", 0, 0));
  EXPECT_FALSE(IsFloatInRange("7", 1, 5));
  EXPECT_TRUE(IsFloatInRange("5", 1, 5));
  EXPECT_TRUE(IsFloatInRange("1,5", 1, 5));
  EXPECT_FALSE(IsFloatInRange("0.99", 1, 5));
}

TEST(SameRect, ComparesAllFourEdges) {
  // QRect's right and bottom are inclusive: 1 + 3 - 1 = 3 and 2 + 4 - 1 = 5, so both forms
  // describe the same rectangle.
  EXPECT_TRUE(SameRect(QRect(1, 2, 3, 4), QRect(QPoint(1, 2), QPoint(3, 5))));
  EXPECT_FALSE(SameRect(QRect(1, 2, 3, 4), QRect(1, 2, 3, 5)));
  EXPECT_FALSE(SameRect(QRect(1, 2, 3, 4), QRect(0, 2, 3, 4)));
}

}  // namespace
