/*
 * Turns keys and buttons into calculator actions on a text display. Press sends each button to a
 * digit, point, sign or operator step, and the operator steps keep the left operand in operand_
 * while the right one is typed into display_. newNumber_ says that the next digit starts a fresh
 * number, and pointEntered_ that the current one has its point. Results pass through
 * FormatGeneral5 before they are shown.
 */
#include "calcengine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cp1251.h"
#include "dropdown.h"

int CalcButtonForKey(uint16_t key, bool shift) {
  if (key == VK_BACK) return cbClearEntry;
  if (key == VK_RETURN) return cbEquals;
  if (key == VK_DELETE) return cbClear;
  // Must come before the digit tests, which ignore Shift and would turn Shift+8 into the digit 8.
  if ((key == '8' || key == VK_NUMPAD0 + 8) && shift) return cbMultiply;
  if (key >= '0' && key <= '9') return cb0 + (key - '0');
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return cb0 + (key - VK_NUMPAD0);
  switch (key) {
    case VK_MULTIPLY: return cbMultiply;
    case VK_OEM_PLUS: return shift ? cbPlus : cbEquals;
    case VK_ADD: return cbPlus;
    case VK_OEM_MINUS: return shift ? -1 : cbMinus;
    case VK_SUBTRACT: return cbMinus;
    case VK_OEM_PERIOD: return shift ? -1 : cbPoint;
    case VK_DECIMAL: return cbPoint;
    case VK_OEM_2: return shift ? -1 : cbDivide;
    case VK_DIVIDE: return cbDivide;
    default: return -1;
  }
}

namespace {

void StripZeros(std::string& s) {
  // Without a point the zeros are significant: "100" stays, while "12.500" gives "12.5" and
  // "3.000" gives "3".
  if (s.find('.') == std::string::npos) return;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
}

}  // namespace

std::string FormatGeneral5(double v, char separator) {
  if (v == 0 || !std::isfinite(v)) return "0";
  char buf[64];
  // Rounding to five digits first gives the exponent of the rounded value: 99999.6 becomes
  // 1.0000e+05 and so shows as "1E+0005", not as six digits.
  std::snprintf(buf, sizeof buf, "%.4e", v);
  std::string s(buf);
  const size_t e = s.find('e');
  std::string mantissa = s.substr(0, e);
  const int exp10 = std::atoi(s.c_str() + e + 1);
  std::string out;
  if (exp10 >= -5 && exp10 < 5) {
    // The decimals fill up to five significant digits: 123.456 has exponent 2, so 2 decimals,
    // giving "123.46".
    std::snprintf(buf, sizeof buf, "%.*f", 4 - exp10, v);
    out = buf;
    StripZeros(out);
  } else {
    StripZeros(mantissa);
    std::snprintf(buf, sizeof buf, "E%c%04d", exp10 < 0 ? '-' : '+', std::abs(exp10));
    out = mantissa + buf;
  }
  // Comes last because StripZeros looks for '.' only.
  for (char& c : out)
    if (c == '.') c = separator;
  return out;
}

bool TCalcEngine::HasPoint(const std::string& s) const {
  return s.find('.') != std::string::npos || s.find(separator_) != std::string::npos;
}

void TCalcEngine::Open(const std::string& display) {
  display_ = display;
  pointEntered_ = HasPoint(display_);
  // The first digit typed replaces the box's text instead of extending it.
  newNumber_ = true;
  operator_.clear();
  operand_.clear();
  saved_ = display_;
}

bool TCalcEngine::Press(TCalcButton b) {
  switch (b) {
    case cbPlus: Operation('+'); break;
    case cbMinus: Operation('-'); break;
    case cbMultiply: Operation('*'); break;
    case cbDivide: Operation('/'); break;
    case cbPoint: Point(); break;
    case cbSign: Sign(); break;
    case cbClear:
      display_ = "0.";
      operand_ = "0.";
      break;
    case cbClearEntry: display_ = "0."; break;
    case cbEquals:
      Evaluate();
      operator_.clear();
      return true;
    default:
      if (b <= cb9) Digit(b - cb0);
      break;
  }
  return false;
}

void TCalcEngine::Digit(int d) {
  const char c = static_cast<char>('0' + d);
  // The cleared display "0." is replaced unless its point was typed.
  if (display_ != "0." || pointEntered_)
    display_ += c;
  else
    display_ = std::string(1, c);
  // Overrides the text built above: the first digit after an operator drops the old display.
  if (newNumber_) {
    display_ = std::string(1, c);
    newNumber_ = false;
    pointEntered_ = false;
  }
  display_ = CutTo(display_, 14);
}

void TCalcEngine::Point() {
  if (!pointEntered_) {
    // "0." already shows its point, so only the flag is set, and a following 5 gives "0.5" rather
    // than "5".
    if (display_ != "0.") display_ += '.';
    pointEntered_ = true;
  }
  if (newNumber_) {
    display_ = "0.";
    newNumber_ = false;
    pointEntered_ = true;
  }
}

void TCalcEngine::Operation(char op) {
  // Skipped while no new number was typed, so pressing + and then - only swaps the operator. For 2
  // + 3 * 4 the * first evaluates 5, which becomes the left operand, and = then gives 20.
  if (!newNumber_) Evaluate();
  operator_ = std::string(1, op);
  operand_ = display_;
  newNumber_ = true;
}

void TCalcEngine::Evaluate() {
  float a = 0, b = 0;
  ParseFloatStr(operand_, a);
  ParseFloatStr(display_, b);
  const std::string op = Trim(operator_);
  if (!op.empty()) {
    // The wider type holds results beyond single precision: 1e30 times 1e30 shows as "1E+0060".
    const long double x = a, y = b;
    switch (op[0]) {
      case '*': display_ = FormatGeneral5(static_cast<double>(x * y), separator_); break;
      case '+': display_ = FormatGeneral5(static_cast<double>(x + y), separator_); break;
      case '-': display_ = FormatGeneral5(static_cast<double>(x - y), separator_); break;
      case '/':
        display_ = b != 0 ? FormatGeneral5(static_cast<double>(x / y), separator_) : "0";
        break;
      default: break;
    }
  }
  // Clearing the operator keeps a second Evaluate from applying it again.
  operator_.clear();
  // The point flag follows what the display now shows, so "." after a
  // result with a point does not add a second one.
  pointEntered_ = HasPoint(display_);
}

void TCalcEngine::Sign() {
  if (!IsFloatInRange(display_, 0, 0)) return;
  float v = 0;
  if (ParseFloatStr(display_, v)) {
    // Reformatting also rounds: "12.3456789" becomes "-12.346".
    display_ = FormatGeneral5(-static_cast<double>(v), separator_);
    return;
  }
  // A result beyond single precision is still a number on the display: its
  // sign changes, the digits stay.
  std::string t = Trim(display_);
  // Works on the text alone: "1E+0060" becomes "-1E+0060", and a second press removes the minus.
  if (t[0] == '-')
    t.erase(0, 1);
  else if (t[0] == '+')
    t[0] = '-';
  else
    t.insert(0, 1, '-');
  display_ = t;
}
