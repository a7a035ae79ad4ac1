// The calculator's state machine, its number format and its key table.
#include "calcengine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs a sequence of button captions ("12+.5=") on a calculator opened on `start`.
std::string Calc(const std::string& start, const std::string& keys, char sep = '.') {
  TCalcEngine e(sep);
  e.Open(start);
  for (size_t i = 0; i < keys.size(); ++i) {
    const char c = keys[i];
    if (c >= '0' && c <= '9') e.Press(static_cast<TCalcButton>(cb0 + (c - '0')));
    else if (c == '+') e.Press(cbPlus);
    else if (c == '-') e.Press(cbMinus);
    else if (c == '*') e.Press(cbMultiply);
    else if (c == '/') e.Press(cbDivide);
    else if (c == '.') e.Press(cbPoint);
    else if (c == '=') e.Press(cbEquals);
    else if (c == 'S') e.Press(cbSign);
    else if (c == 'C') e.Press(cbClear);
    else if (c == 'E') e.Press(cbClearEntry);
  }
  return e.Display();
}

struct Sequence {
  const char* start;
  const char* keys;
  const char* display;
};

class CalcSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(CalcSequence, Display) {
  const Sequence& s = GetParam();
  EXPECT_EQ(Calc(s.start, s.keys), s.display) << s.start << " | " << s.keys;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CalcSequence,
    ::testing::Values(Sequence{"", "2+3*4=", "20"},               // strictly left to right
                      Sequence{"", "7/0=", "0"},                  // division by zero shows 0
                      Sequence{"", "1/3=", "0.33333"},
                      Sequence{"12.5", "", "12.5"},               // opening shows the text
                      Sequence{"12.5", "7", "7"},                 // the first digit replaces it
                      Sequence{"", "12+0=", "12"},
                      Sequence{"", "12+.5=", "12.5"},             // the point starts "0."
                      Sequence{"0.", ".5", "0.5"},
                      Sequence{"0.", "0", "0"},
                      Sequence{"0.", "5", "5"},
                      Sequence{"", "05", "05"},                   // leading zeros stay as typed
                      Sequence{"", "123456789012345", "12345678901234"},  // cut at 14
                      Sequence{"", "5S", "-5"},
                      Sequence{"", "S", ""},                      // not a number: unchanged
                      Sequence{"0", "S", "0"},                    // no "-0"
                      // Beyond single precision the shown result still changes its sign.
                      Sequence{"", "99999999999999*99999999999999*99999999999999=", "1E+0042"},
                      Sequence{"", "99999999999999*99999999999999*99999999999999=S", "-1E+0042"},
                      Sequence{"", "99999999999999*99999999999999*99999999999999=SS", "1E+0042"},
                      Sequence{"", "2+=", "4"},                   // the operand is reused
                      Sequence{"", "2+*3=", "6"},                 // a second operator replaces
                      Sequence{"", "2=3", "23"},                  // digits after = are appended
                      Sequence{"", "3/2=.", "1.5"},               // no second point after =
                      Sequence{"", "3/2=.5", "1.55"},
                      Sequence{"", "4=.5", "4.5"},
                      Sequence{"", "9+C5=", "5"},                 // C keeps the pending operator on 0
                      Sequence{"", "9+3E4=", "13"},               // CE clears the entry only
                      Sequence{"", "99999*9=", "8.9999E+0005"},
                      Sequence{"", "1/40000=", "0.000025"},
                      Sequence{"", "1/300000=", "3.3333E-0006"}));

TEST(CalcEngine, DecimalSeparatorIsInjectable) {
  EXPECT_EQ(Calc("", "1/3=", ','), "0,33333");
  // A result with the separator can be computed on: "0,5" reads as 0.5.
  EXPECT_EQ(Calc("", "1/2=*4=", ','), "2");
  // And takes no second point.
  EXPECT_EQ(Calc("", "1/2=.", ','), "0,5");
}

TEST(CalcEngine, OpeningStartsAFreshCalculation) {
  TCalcEngine e;
  e.Open("2.5");
  EXPECT_TRUE(e.PointEntered());
  EXPECT_TRUE(e.NewNumber());
  EXPECT_EQ(e.SavedDisplay(), "2.5");
  e.Press(cb3);
  e.Press(cbPlus);
  EXPECT_EQ(e.Operator(), "+");
  EXPECT_EQ(e.Operand(), "3");
  e.Open("x");
  EXPECT_EQ(e.Operator(), "");
  EXPECT_EQ(e.Operand(), "");
  EXPECT_FALSE(e.PointEntered());
  e.Press(cb1);
  e.Restore();
  EXPECT_EQ(e.Display(), "x");
}

TEST(CalcEngine, GeneralFormat) {
  struct {
    double v;
    const char* text;
  } cases[] = {{0, "0"},        {-0.0, "0"},          {20, "20"},       {-2.5, "-2.5"},
               {12345, "12345"}, {123456, "1.2346E+0005"}, {99999.7, "1E+0005"}, {0.1, "0.1"},
               {0.00001, "0.00001"}, {0.000001, "1E-0006"}, {1.23456e20, "1.2346E+0020"}};
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral5(c.v, '.'), c.text) << c.v;
  EXPECT_EQ(FormatGeneral5(123456, ','), "1,2346E+0005");
}

TEST(CalcEngine, KeyTable) {
  struct {
    uint16_t key;
    bool shift;
    int button;
  } cases[] = {
      {VK_BACK, false, cbClearEntry}, {VK_RETURN, true, cbEquals},   {VK_DELETE, false, cbClear},
      {'0', false, cb0},              {'7', true, cb7},              {'8', false, cb8},
      {'8', true, cbMultiply},        {VK_NUMPAD0 + 8, true, cbMultiply}, {VK_NUMPAD0 + 3, false, cb3},
      {VK_MULTIPLY, false, cbMultiply}, {VK_OEM_PLUS, false, cbEquals}, {VK_OEM_PLUS, true, cbPlus},
      {VK_ADD, true, cbPlus},         {VK_OEM_MINUS, false, cbMinus}, {VK_OEM_MINUS, true, -1},
      {VK_SUBTRACT, false, cbMinus},  {VK_OEM_PERIOD, false, cbPoint}, {VK_OEM_PERIOD, true, -1},
      {VK_DECIMAL, false, cbPoint},   {VK_OEM_2, false, cbDivide},   {VK_OEM_2, true, -1},
      {VK_DIVIDE, false, cbDivide},   {'A', false, -1},              {VK_ESCAPE, false, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(CalcButtonForKey(c.key, c.shift), c.button) << c.key << " " << c.shift;
}

}  // namespace
