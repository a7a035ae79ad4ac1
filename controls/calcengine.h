// The pocket calculator's state machine, free of widgets: numbers are typed
// and shown as text; arithmetic converts both operand texts to single
// precision, evaluates strictly left to right and shows five significant digits.
#pragma once

#include <cstdint>
#include <string>

#include "controlbase.h"
#include "cp1251.h"

// The 19 buttons, in the order of their pressed-look flags.
enum TCalcButton : uint8_t {
  cb0, cb1, cb2, cb3, cb4, cb5, cb6, cb7, cb8, cb9,
  cbPlus, cbMinus, cbMultiply, cbDivide, cbPoint, cbSign, cbClear, cbClearEntry, cbEquals,
  cbCount
};

// The button a key works (virtual key, Shift held), or -1 for none.
int CalcButtonForKey(uint16_t key, bool shift);

// The general number format with 5 significant digits: fixed notation while
// at most 5 digits stand before the point and the value is at least 0.00001,
// else d.dddE+dddd; trailing zeros dropped; `separator` as the decimal point.
std::string FormatGeneral5(double v, char separator);

class TCalcEngine {
 public:
  // `separator`: the decimal separator results are shown with.
  explicit TCalcEngine(char separator = '.') : separator_(separator) {}

  // A fresh calculation on `display` (the box's text).
  void Open(const std::string& display);
  // Runs a button's action; answers true for "=".
  bool Press(TCalcButton b);
  // Applies the pending operator.
  void Evaluate();
  // Esc: the display as it was when opened.
  void Restore() { display_ = saved_; }

  const std::string& Display() const { return display_; }
  void SetDisplay(const std::string& s) { display_ = s; }
  const std::string& SavedDisplay() const { return saved_; }
  const std::string& Operand() const { return operand_; }
  const std::string& Operator() const { return operator_; }
  bool NewNumber() const { return newNumber_; }
  bool PointEntered() const { return pointEntered_; }
  char Separator() const { return separator_; }
  void SetSeparator(char c) { separator_ = c; }

 private:
  void Digit(int d);
  void Point();
  void Operation(char op);
  void Sign();
  bool HasPoint(const std::string& s) const;

  char separator_;
  std::string display_;
  std::string saved_;
  std::string operand_;
  std::string operator_;
  bool newNumber_ = true;
  bool pointEntered_ = false;
};
